// The Ruvu Zir purse and the power-up bag entry.
#include <climits>

#include "CCUserDefault.h"
#include "CurrencyController.h"
#include "FrameTestSupport.h"
#include "LevelPower.h"

namespace {

// Checks the coin balance kept by CurrencyController and the small LevelPower object that pairs a
// power with a count. Balance changes go through credits, debits and purchase packs, and the tests
// reload the store to see that each change reached the file.
class PurseTest : public frametest::FrameTest {};

TEST_F(PurseTest, CreditsAndDebits) {
    // Even a credit of nothing writes the balance: the file holds it, not just the default.
    cocos2d::CCUserDefault* store = cocos2d::CCUserDefault::sharedUserDefault();
    // The empty default shows that no balance is stored yet; the opening 10 comes from the getter
    // until something is written.
    EXPECT_EQ(store->getStringForKey("BuckBalance", ""), "");
    CurrencyController::credit(0);
    reloadStore();
    EXPECT_EQ(store->getStringForKey("BuckBalance", ""), "10");
    // The rows form one running account, so each balance builds on the row before: 0 + 25 = 25,
    // pack 3 adds 500 for 525, pack 1 adds 50 for 575, and the last debit takes it all.
    struct Step {
        const char* what;
        char op;  // 'c' credit, 'd' debit, 'p' pack
        int amount;
        bool ok;  // debit result
        int balance;
    } steps[] = {
        {"debit to exactly zero", 'd', 10, true, 0},
        {"refused debit leaves zero", 'd', 1, false, 0},
        {"credit", 'c', 25, true, 25},
        {"negative credit refused", 'c', -5, true, 25},
        {"negative debit refused", 'd', -5, false, 25},
        {"pack 3", 'p', 3, true, 525},
        {"pack 6 is none", 'p', 6, true, 525},
        {"pack 1", 'p', 1, true, 575},
        {"debit within balance", 'd', 575, true, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.op == 'c') CurrencyController::credit(s.amount);
        if (s.op == 'd') { EXPECT_EQ(CurrencyController::debit(s.amount), s.ok); }
        // The cast lets a number that is no pack through, which is how the row with 6 checks that
        // the balance stays as it was.
        if (s.op == 'p') CurrencyController::creditPurchase(static_cast<buckPurchase>(s.amount));
        EXPECT_EQ(CurrencyController::getBalance(), s.balance);
        reloadStore();  // every change is already in the file
        EXPECT_EQ(CurrencyController::getBalance(), s.balance);
    }
}

// INT_MAX - 5 + 100 does not fit in an int, and signed overflow is undefined, so the credit has to
// stop at INT_MAX. The full balance can still be spent down to 0.
TEST_F(PurseTest, CreditSaturatesInsteadOfOverflowing) {
    CurrencyController::saveBalance(INT_MAX - 5);
    CurrencyController::credit(100);
    EXPECT_EQ(CurrencyController::getBalance(), INT_MAX);
    CurrencyController::credit(INT_MAX);
    EXPECT_EQ(CurrencyController::getBalance(), INT_MAX);
    EXPECT_TRUE(CurrencyController::debit(INT_MAX));
    EXPECT_EQ(CurrencyController::getBalance(), 0);
}

// A new entry starts as powerMulligan with count 0. The setters work independently: changing the
// power leaves the count at 2.
TEST_F(PurseTest, LevelPowerEntry) {
    LevelPower* p = new LevelPower();
    EXPECT_EQ(p->getPower(), powerMulligan);
    EXPECT_EQ(p->getCount(), 0);
    EXPECT_TRUE(p->initWithPower(powerIce, 3));
    EXPECT_EQ(p->getPower(), powerIce);
    EXPECT_EQ(p->getCount(), 3);
    p->setCount(2);
    p->setPower(powerNitro);
    EXPECT_EQ(p->getCount(), 2);
    EXPECT_EQ(p->getPower(), powerNitro);
    p->release();
}

}  // namespace
