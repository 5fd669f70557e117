// The Ruvu Zir purse. The balance lives only in the user-defaults store ("BuckBalance", 10 when
// never stored) and is read on every call; every change is flushed to the file at once.
#pragma once

// Ruvu Zir packs 1 to 5 (50, 150, 500, 1500 and 5000 Ruvu Zir).
enum buckPurchase {
    buckPurchase1 = 1,
    buckPurchase2 = 2,
    buckPurchase3 = 3,
    buckPurchase4 = 4,
    buckPurchase5 = 5,
};

class CurrencyController {
public:
    static int getBalance();
    // Stores the balance and flushes the store.
    static void saveBalance(int balance);
    // Adds amount (flushed). A negative amount is refused (logged, nothing changes); the sum
    // saturates at the largest int instead of overflowing.
    static void credit(int amount);
    // Takes amount when the balance covers it (a debit to exactly 0 succeeds); false and no change
    // otherwise, and for a negative amount.
    static bool debit(int amount);
    // Credits the pack's Ruvu Zir; any other value credits nothing.
    static void creditPurchase(buckPurchase pack);

private:
    CurrencyController() = delete;
};
