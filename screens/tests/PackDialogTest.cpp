// The Ruvu Zir pack dialog against a scripted billing interface.
#include <deque>

#include "CCDirector.h"
#include "CurrencyController.h"
#include "CurrencyPackSelectLayer.h"
#include "NoticeLayer.h"
#include "Purchases.h"
#include "ScreensTestSupport.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Plays the billing service from a script, so that the pack dialog can be taken through success,
// cancel, failure and timeout without a store. The fixture installs this object before it builds
// the dialog, because the dialog hides its packs when it is made without billing. A test then
// fills in the answers, taps a pack and lets time run while the dialog asks for the outcome. What
// was bought and confirmed is recorded here, and the notice and the balance show what the player
// gets.
class ScriptedBilling : public Purchases {
public:
    bool isBillingSupported() override { return supported; }
    bool hasPendingPurchase() override { return pending; }
    void buyBucks(buckPurchase pack) override { bought.push_back(pack); }
    // The last answer is never removed and so repeats: {3, 3, 0} is read as 3, 3, 0, 0 and so on.
    // An empty script stays pending.
    int isPendingBuckPurchaseComplete(buckPurchase) override {
        ++queries;
        if (answers.empty()) return kPurchasePending;
        int a = answers.front();
        if (answers.size() > 1) answers.pop_front();
        return a;
    }
    void confirmBuckPurchaseComplete(buckPurchase pack) override { confirmed.push_back(pack); }

    bool supported = true, pending = false;
    std::deque<int> answers;
    std::vector<buckPurchase> bought, confirmed;
    int queries = 0;
};

class PackDialogTest : public screenstest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Assigning a fresh object wipes the script and the records, which matters because the
        // purchase test calls SetUp() again for each case.
        billing = ScriptedBilling();
        Purchases::setInstanceForTests(&billing);
        below = runEmptyScene();
        dialog = CurrencyPackSelectLayer::layerWithColor(ccc4(7, 7, 7, 255));
        ASSERT_NE(dialog, nullptr);
        below->addChild(dialog);
        // Lets the dialog settle; after this the purchase test finds an opacity of 245, not the
        // 255 of the colour passed in.
        frametest::runFor(0.35f);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it must be withdrawn before
        // the fixture is destroyed. Null brings back the built-in billing.
        Purchases::setInstanceForTests(nullptr);
        ScreensTest::TearDown();
    }
    // Gives the text only when exactly one box stands. Otherwise it returns a count such as "(0
    // boxes)", which makes a failed comparison explain itself.
    std::string notice() {
        auto found = ct::findNodesOfClass<NoticeLayer>(below);
        return found.size() == 1 ? frametest::labelIn(found[0])->getString() : "(" + std::to_string(found.size()) + " boxes)";
    }
    // Searches the scene and leaves the dialog pointer alone, since that pointer may dangle once
    // the dialog has removed itself.
    bool dialogUp() { return !ct::findNodesOfClass<CurrencyPackSelectLayer>(below).empty(); }

    ScriptedBilling billing;
    CCScene* below = nullptr;
    CurrencyPackSelectLayer* dialog = nullptr;
};

TEST_F(PackDialogTest, OutcomesOfAPurchase) {
    const struct {
        std::deque<int> answers;
        const char* message;
        int zir;
    } cases[] = {
        {{0}, "Purchase successful!", 150},
        {{3, 3, 0}, "Purchase successful!", 150},
        {{1}, "Purchase canceled.", 0},
        {{4}, "Error. Purchase failed.", 0},
        {{9}, "Error. Purchase failed.", 0},
        {{3}, "Error. Purchase has timed out.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case needs a new dialog, because a finished purchase takes the old one away.
        TearDown();
        SetUp();
        // Starting from zero makes the expected amount the whole balance: 150 for pack 2, and 0 if
        // the purchase does not succeed.
        CurrencyController::saveBalance(0);
        billing.answers = c.answers;
        EXPECT_EQ(dialog->getOpacity(), 245);
        ct::tap(dialog->getPackButton(2));
        ASSERT_NE(dialog->getProcessingLayer(), nullptr);
        EXPECT_TRUE(effects().empty());  // the click comes with the start, 0.02 s later
        frametest::runFor(0.05f);
        EXPECT_EQ(effects(), (std::vector<std::string>{"ButtonSound.ogg"}));
        EXPECT_EQ(billing.bought, (std::vector<buckPurchase>{buckPurchase2}));
        frametest::runFor(14.0f);
        // The tap was 14.05 s ago here. Another 1.1 s makes 15.15 s, so the timeout has to fall
        // between these two points.
        if (c.answers.back() == kPurchasePending) {
            EXPECT_TRUE(dialogUp());  // still waiting at 14 s
            frametest::runFor(1.1f);
        }
        EXPECT_FALSE(dialogUp());
        EXPECT_EQ(notice(), c.message);
        // The confirmation is sent exactly once whatever the outcome, including a cancel, a
        // failure and a timeout.
        EXPECT_EQ(billing.confirmed, (std::vector<buckPurchase>{buckPurchase2}));
        EXPECT_EQ(CurrencyController::getBalance(), c.zir);
    }
}

TEST_F(PackDialogTest, ASecondTapWhileAPurchaseRunsLeavesNoCoverBehind) {
    billing.answers = {3, 3, 3, 3, 3, 3, 0};
    ct::tap(dialog->getPackButton(1));
    CCLayerColor* cover = dialog->getProcessingLayer();
    // Calling the handler directly makes sure the second choice reaches the dialog while the first
    // purchase is still pending.
    dialog->packClicked(dialog->getPackButton(3));
    EXPECT_EQ(dialog->getProcessingLayer(), cover);
    EXPECT_EQ(dialog->getChildrenCount(), 8u);  // text, five packs, close and the one cover
    frametest::runFor(1.0f);
    EXPECT_EQ(billing.bought, (std::vector<buckPurchase>{buckPurchase1}));
    EXPECT_FALSE(dialogUp());
    EXPECT_EQ(notice(), "Purchase successful!");
}

TEST_F(PackDialogTest, APendingPurchaseOrNoBillingStartsNothing) {
    billing.pending = true;
    dialog->packClicked(dialog->getPackButton(1));
    frametest::runFor(0.1f);
    EXPECT_EQ(dialog->getProcessingLayer(), nullptr);
    EXPECT_TRUE(billing.bought.empty());
    // Without billing the text and the packs are hidden.
    Purchases::setInstanceForTests(nullptr);
    // A new dialog is needed because the one from SetUp() was built while billing was supported.
    CurrencyPackSelectLayer* plain = CurrencyPackSelectLayer::layerWithColor(ccc4(7, 7, 7, 255));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->getText()->getIsVisible());
    for (int p = 1; p <= 5; ++p) EXPECT_FALSE(plain->getPackButton(p)->getIsVisible()) << p;
    EXPECT_TRUE(plain->getCloseButton()->getIsVisible());
}

TEST_F(PackDialogTest, CloseFadesTheDialogAway) {
    ct::tap(dialog->getCloseButton());
    // No frame has run since the tap, so the close button clicks at once, unlike the packs.
    EXPECT_EQ(effects(), (std::vector<std::string>{"ButtonSound.ogg"}));
    frametest::runFor(0.25f);
    EXPECT_FALSE(dialogUp());
    EXPECT_EQ(notice(), "(0 boxes)");
}

TEST_F(PackDialogTest, BuiltInBillingAndItsMappings) {
    Purchases::setInstanceForTests(nullptr);
    Purchases* p = Purchases::instance();
    EXPECT_FALSE(p->isBillingSupported());
    EXPECT_FALSE(p->hasPendingPurchase());
    EXPECT_EQ(p->isPendingBuckPurchaseComplete(buckPurchase3), kPurchaseFailed);
    const struct {
        int in, result, pack;
    } cases[] = {{-1, 4, 1}, {0, 0, 1}, {1, 1, 1}, {3, 3, 3}, {5, 5, 5}, {6, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Purchases::resultFromInt(c.in), c.result);
        EXPECT_EQ(Purchases::packFromInt(c.in), c.pack);
    }
}

}  // namespace
