/*
 * Keeps the purse by reading the stored balance, working out the new one and writing it back
 * through saveBalance. With no copy held in memory, there is nothing to keep in step with the
 * store.
 */
#include "CurrencyController.h"

#include <climits>

#include "CCLog.h"
#include "CCUserDefault.h"

using namespace cocos2d;

namespace {
const char* kBalanceKey = "BuckBalance";
}

int CurrencyController::getBalance() {
    // With nothing stored, a first credit of 50 starts from 10 and saves 60.
    return CCUserDefault::sharedUserDefault()->getIntegerForKey(kBalanceKey, 10);
}

void CurrencyController::saveBalance(int balance) {
    CCUserDefault::sharedUserDefault()->setIntegerForKey(kBalanceKey, balance);
    CCUserDefault::sharedUserDefault()->flush();
}

void CurrencyController::credit(int amount) {
    if (amount < 0) {
        CCLog("CurrencyController: credit of %d refused", amount);
        return;
    }
    int balance = getBalance();
    // Comparing against INT_MAX - amount avoids the overflow itself; amount is not negative here,
    // so the subtraction cannot overflow.
    int sum = balance > INT_MAX - amount ? INT_MAX : balance + amount;
    saveBalance(sum);
}

bool CurrencyController::debit(int amount) {
    if (amount < 0) {
        CCLog("CurrencyController: debit of %d refused", amount);
        return false;
    }
    int balance = getBalance();
    // A balance of 50 covers a debit of 50, but not one of 51.
    if (balance < amount) return false;
    saveBalance(balance - amount);
    return true;
}

void CurrencyController::creditPurchase(buckPurchase pack) {
    switch (pack) {
        case buckPurchase1: credit(50); break;
        case buckPurchase2: credit(150); break;
        case buckPurchase3: credit(500); break;
        case buckPurchase4: credit(1500); break;
        case buckPurchase5: credit(5000); break;
        default: break;
    }
}
