/*
 * Answers each billing query with a fixed refusal, and lets a test replace the whole object
 * through one file-level pointer that instance() checks first.
 */
#include "Purchases.h"

namespace {
Purchases* standIn = nullptr;
}

Purchases* Purchases::instance() {
    if (standIn) return standIn;
    static Purchases* builtIn = new Purchases();
    return builtIn;
}

void Purchases::setInstanceForTests(Purchases* stand_in) { standIn = stand_in; }

bool Purchases::isBillingSupported() { return false; }
bool Purchases::hasPendingPurchase() { return false; }
void Purchases::buyBucks(buckPurchase) {}
int Purchases::isPendingBuckPurchaseComplete(buckPurchase) { return kPurchaseFailed; }
void Purchases::confirmBuckPurchaseComplete(buckPurchase) {}

PurchaseResult Purchases::resultFromInt(int value) {
    // The range check comes before the cast, so 6 or -1 becomes kPurchaseFailed.
    return value >= 0 && value <= 5 ? static_cast<PurchaseResult>(value) : kPurchaseFailed;
}

buckPurchase Purchases::packFromInt(int value) {
    return value >= 1 && value <= 5 ? static_cast<buckPurchase>(value) : buckPurchase1;
}
