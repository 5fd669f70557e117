// Billing for Ruvu Zir packs. This build has no store to buy from: billing is reported as not
// supported, nothing is ever pending, a purchase starts nothing and every completion query answers
// "failed". The pack dialog is written against this interface.
#pragma once

#include "CurrencyController.h"

// Completion states of a pack purchase (values 0 to 5 as the store reports them).
enum PurchaseResult {
    kPurchaseSucceeded = 0,
    kPurchaseCanceled = 1,
    kPurchaseRefunded = 2,
    kPurchasePending = 3,
    kPurchaseFailed = 4,
    kPurchaseUnavailable = 5,
};

class Purchases {
public:
    // The one billing interface (never freed).
    static Purchases* instance();
    // Tests put a stand-in in its place (not owned; null restores the built-in one).
    static void setInstanceForTests(Purchases* stand_in);

    virtual ~Purchases() {}
    virtual bool isBillingSupported();
    virtual bool hasPendingPurchase();
    virtual void buyBucks(buckPurchase pack);
    virtual int isPendingBuckPurchaseComplete(buckPurchase pack);
    virtual void confirmBuckPurchaseComplete(buckPurchase pack);

    // 0 to 5 as themselves, anything else failed.
    static PurchaseResult resultFromInt(int value);
    // 1 to 5 as themselves, anything else the first pack.
    static buckPurchase packFromInt(int value);
};
