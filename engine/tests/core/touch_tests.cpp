/*
 * Feeds made-up touches, keys and text into the dispatchers and checks who receives them and in
 * what order. Delegates and layers append to the shared journal, which a test clears just before
 * the event it examines. Targeted delegates are asked first, lower priority numbers ahead, and a
 * claim binds that touch to them until it ends or is cancelled; standard delegates get the
 * remaining touches as a set. Registering does not keep a delegate alive, so tests hold references
 * of their own and remove a delegate before letting it go. Later tests cover layers, keypad keys,
 * text input and scene transitions, which block all of these.
 */
#include "core_test_support.h"

#include <climits>

using namespace cocos2d;

namespace {

// A targeted delegate that records what it gets and answers began as told.
class Probe : public CCObject, public CCTouchDelegate {
public:
    std::string name;
    bool claims = true;
    // The phase is 0 for began, 1 for moved and 2 for ended. Cancels and the set callbacks do not
    // run it.
    std::function<void(Probe*, int phase)> onEvent;
    // Written by the destructor, so the flag it points at must live longer than the probe.
    bool* destroyed = nullptr;
    ~Probe() override {
        if (destroyed) *destroyed = true;
    }
    // The caller does not own the result; a test that needs the probe for longer retains it, since
    // the dispatcher will not.
    static Probe* make(const std::string& n, bool claims = true) {
        Probe* p = new Probe();
        p->name = n;
        p->claims = claims;
        p->autorelease();
        return p;
    }
    // Zero is a valid touch identifier, so -1 is the value that turns this filter off and lets
    // claims decide.
    int claimOnlyId = -1;  // when set, only that touch is claimed
    bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
        journal().push_back(name + ".began");
        // The hook runs before the answer is worked out, so it can still change whether this touch
        // is claimed.
        if (onEvent) onEvent(this, 0);
        return claimOnlyId >= 0 ? touch->getID() == claimOnlyId : claims;
    }
    void ccTouchMoved(CCTouch*, CCEvent*) override {
        journal().push_back(name + ".moved");
        if (onEvent) onEvent(this, 1);
    }
    void ccTouchEnded(CCTouch*, CCEvent*) override {
        journal().push_back(name + ".ended");
        if (onEvent) onEvent(this, 2);
    }
    void ccTouchCancelled(CCTouch*, CCEvent*) override { journal().push_back(name + ".cancelled"); }
    // The set callbacks put the number of touches into the entry, so list.setBegan1 shows that one
    // of two touches was taken out before the set arrived.
    void ccTouchesBegan(CCSet* set, CCEvent*) override {
        journal().push_back(name + ".setBegan" + std::to_string(set->count()));
    }
    void ccTouchesMoved(CCSet* set, CCEvent*) override {
        journal().push_back(name + ".setMoved" + std::to_string(set->count()));
    }
    void ccTouchesEnded(CCSet* set, CCEvent*) override {
        journal().push_back(name + ".setEnded" + std::to_string(set->count()));
    }
    void ccTouchesCancelled(CCSet* set, CCEvent*) override {
        journal().push_back(name + ".setCancelled" + std::to_string(set->count()));
    }
};

class TouchTest : public CoreTest {
protected:
    CCTouchDispatcher* dispatcher() { return CCTouchDispatcher::sharedDispatcher(); }
};

}  // namespace

TEST_F(TouchTest, PriorityAndSwallowingTable) {
    // For a standard registration swallows is not passed on, and claims has no effect because the
    // set callbacks give no answer.
    struct Reg {
        const char* name;
        int priority;
        bool swallows;
        bool claims;
        bool standard;
    };
    struct Case {
        const char* title;
        std::vector<Reg> regs;  // in registration order
        std::vector<std::string> expected;
    };
    // Priorities have to be compared and not subtracted: 400 - (-2147483647) is 2147484047, beyond
    // INT_MAX, and would turn the order round. In the second row the standard list has a lower
    // number than the button, 0 against 400, but still gets nothing, because targeted delegates
    // come first. In the third row both a and b claim, so both get the end, and b's swallowing
    // keeps the touch from the layer.
    const std::vector<Case> cases = {
        {"lower number first, extremes compared without overflow",
         {{"game", 1100, true, false, false},
          {"continue", -2147483647, true, false, false},
          {"dialog", -2147483646, false, false, false},
          {"max", INT_MAX, false, false, false},
          {"button", 400, true, false, false}},
         {"continue.began", "dialog.began", "button.began", "game.began", "max.began"}},
        {"a swallowing claim stops everything below, standard delegates included",
         {{"list", 0, false, false, true}, {"button", 400, true, true, false}, {"dialog", -118, false, false, false},
          {"game", 1100, true, false, false}},
         {"dialog.began", "button.began", "button.ended"}},
        {"a claim without swallowing lets the touch go on",
         {{"a", -5, false, true, false}, {"b", 5, true, true, false}, {"layer", 0, false, false, true}},
         {"a.began", "b.began", "a.ended", "b.ended"}},
        {"nobody claims: standard delegates get the set",
         {{"a", -5, true, false, false}, {"layer", 0, false, false, true}, {"layer2", -1, false, false, true}},
         {"a.began", "layer2.setBegan1", "layer.setBegan1", "layer2.setEnded1", "layer.setEnded1"}},
        {"equal priorities: the most recent registration first",
         {{"lower", -125, true, false, false}, {"upper", -125, true, true, false}, {"behind", -118, true, false, false}},
         {"upper.began", "upper.ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<Probe*> probes;
        for (const Reg& r : c.regs) {
            Probe* p = Probe::make(r.name, r.claims);
            // Keeps the probe alive through the tap and until it has been removed from the
            // dispatcher below.
            p->retain();
            probes.push_back(p);
            if (r.standard) {
                dispatcher()->addStandardDelegate(p, r.priority);
            } else {
                dispatcher()->addTargetedDelegate(p, r.priority, r.swallows);
            }
        }
        journal().clear();
        // A tap is a began and an ended at one point, so a probe that declines shows began alone.
        ct::tapAt(100, 100);
        EXPECT_EQ(journal(), c.expected);
        for (Probe* p : probes) {
            dispatcher()->removeDelegate(p);
            p->release();
        }
        // A registration left over here would take part in the next case and spoil its expected
        // list.
        EXPECT_TRUE(ct::touchRegistrations().empty());
    }
}

TEST_F(TouchTest, MovesAndEndsGoOnlyToTheClaimant) {
    Probe* first = Probe::make("first", false);
    Probe* second = Probe::make("second", true);
    first->retain();
    second->retain();
    // It swallows but does not claim, and swallowing counts just for a claimed touch, so second is
    // still asked.
    dispatcher()->addTargetedDelegate(first, 1, true);
    dispatcher()->addTargetedDelegate(second, 2, true);
    journal().clear();
    // The last argument gives the number of moves, hence two moved entries between began and
    // ended.
    ct::drag(CCPoint(10, 10), CCPoint(50, 50), 2);
    EXPECT_EQ(journal(), (std::vector<std::string>{"first.began", "second.began", "second.moved", "second.moved",
                                                   "second.ended"}));
    // Two fingers: each bound to its own claimant.
    first->claims = true;
    journal().clear();
    ct::touchBegan(1, 0, 0);   // first claims id 1
    // Changing the answer between the two fingers gives them different claimants. The first
    // delegate is asked about touch 2 as well, which explains its second began entry.
    first->claims = false;
    ct::touchBegan(2, 5, 5);   // second claims id 2
    ct::touchMoved(2, 6, 6);
    // Cancelling touch 1 leaves touch 2 bound to its claimant, which still gets its end.
    ct::touchCancelled(1, 0, 0);
    ct::touchEnded(2, 6, 6);
    EXPECT_EQ(journal(), (std::vector<std::string>{"first.began", "first.began", "second.began", "second.moved",
                                                   "first.cancelled", "second.ended"}));
    dispatcher()->removeDelegate(first);
    dispatcher()->removeDelegate(second);
    first->release();
    second->release();
}

TEST_F(TouchTest, SetsOfSeveralTouchesLoseOnlyTheSwallowedOnes) {
    Probe* button = Probe::make("button");
    button->claimOnlyId = 0;
    Probe* list = Probe::make("list");
    dispatcher()->addTargetedDelegate(button, 400, true);
    dispatcher()->addStandardDelegate(list, 0);
    journal().clear();
    // Both touches arrive in one event. The button is asked once for each and takes identifier 0,
    // so the list's set holds just identifier 1, at the start and again at the end.
    ct::touches(kCCTouchPhaseBegan, {{0, 10, 10}, {1, 20, 20}});
    ct::touches(kCCTouchPhaseEnded, {{0, 10, 10}, {1, 20, 20}});
    EXPECT_EQ(journal(), (std::vector<std::string>{"button.began", "button.began", "list.setBegan1", "button.ended",
                                                   "list.setEnded1"}));
    // Both claimed and swallowed: nothing is left for the list, which is not called at all.
    button->claimOnlyId = -1;
    journal().clear();
    ct::touches(kCCTouchPhaseBegan, {{0, 10, 10}, {1, 20, 20}});
    EXPECT_EQ(journal(), (std::vector<std::string>{"button.began", "button.began"}));
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, ChangesDuringADispatchApplyAfterTheEvent) {
    Probe* button = Probe::make("button", true);
    Probe* below = Probe::make("below", false);
    Probe* added = nullptr;
    button->retain();
    below->retain();
    // This one does not swallow, so below is asked too and both hold the same touch.
    dispatcher()->addTargetedDelegate(button, -10, false);
    dispatcher()->addTargetedDelegate(below, 10, false);
    // The button's end opens a dialog (a new delegate above everything) and removes the delegate
    // below, which gets nothing more of this touch but a cancel once the event is over.
    button->onEvent = [&](Probe*, int phase) {
        // Acting on the end alone means the changes are made while the dispatcher is still going
        // through the touch's handlers.
        if (phase != 2) return;
        added = Probe::make("dialog", true);
        added->retain();
        dispatcher()->addTargetedDelegate(added, -200, true);
        // It is next in line for this same end. It is dropped from the round at once, although its
        // cancel waits until the event is over.
        dispatcher()->removeDelegate(below);
    };
    below->claims = true;
    journal().clear();
    ct::tapAt(5, 5);
    // No dialog.began appears: a delegate added during an event takes no part in it, even with a
    // priority ahead of the rest.
    EXPECT_EQ(journal(), (std::vector<std::string>{"button.began", "below.began", "button.ended", "below.cancelled"}));
    ASSERT_NE(added, nullptr);
    auto regs = ct::touchRegistrations();
    // The button and the dialog remain, listed with the lowest priority number first.
    ASSERT_EQ(regs.size(), 2u);
    EXPECT_EQ(regs[0].delegate, added);
    EXPECT_EQ(regs[0].priority, -200);
    EXPECT_TRUE(regs[0].swallows);
    journal().clear();
    // The dialog now claims and swallows ahead of the button, so the button's hook does not run
    // again and no second dialog is made.
    ct::tapAt(5, 5);
    EXPECT_EQ(journal(), (std::vector<std::string>{"dialog.began", "dialog.ended"}));
    dispatcher()->removeDelegate(button);
    dispatcher()->removeDelegate(added);
    added->release();
    button->release();
    below->release();
}

TEST_F(TouchTest, ADelegateRemovingItselfInItsOwnEndIsSafe) {
    // Not autoreleased, so the reference count is one and the release inside the hook is really
    // the last.
    Probe* ok = new Probe();
    ok->name = "ok";
    bool destroyed = false;
    ok->destroyed = &destroyed;
    dispatcher()->addTargetedDelegate(ok, -163, true);  // not owned: the test holds the one reference
    ok->onEvent = [](Probe* self, int phase) {
        if (phase == 2) {
            // Removal comes before the release, while the pointer is still certain to be valid.
            CCTouchDispatcher::sharedDispatcher()->removeDelegate(self);
            self->release();  // the last reference goes while its call runs
        }
    };
    journal().clear();
    ct::tapAt(1, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"ok.began", "ok.ended"}));
    // The object has to live until its call returns, but must be gone by the time the tap has been
    // handled.
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(ct::touchRegistrations().empty());
}

TEST_F(TouchTest, ADestroyedDelegateIsForgotten) {
    Probe* p = new Probe();
    p->name = "p";
    dispatcher()->addTargetedDelegate(p, 0, true);
    EXPECT_EQ(ct::touchRegistrations().size(), 1u);
    // No removeDelegate call is made: destroying the object takes its registration away by itself.
    p->release();
    EXPECT_TRUE(ct::touchRegistrations().empty());
    ct::tapAt(1, 1);  // nothing dangles
}

TEST_F(TouchTest, AClaimedTouchWhoseHandlerGoesAwayIsCancelledForItAndGoesToNobodyElse) {
    struct Case {
        const char* what;
        bool destroy;  // destroyed (never called again) rather than removed (gets a cancel)
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"removed mid-touch", false, {"first.cancelled"}},
        {"destroyed mid-touch", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Left out of the autorelease pool so that the release in the destroy case destroys it at
        // that moment.
        Probe* first = new Probe();
        first->name = "first";
        Probe* second = Probe::make("second");
        Probe* standard = Probe::make("standard");
        second->retain();
        standard->retain();
        dispatcher()->addTargetedDelegate(first, 1, true);
        dispatcher()->addTargetedDelegate(second, 2, true);
        dispatcher()->addStandardDelegate(standard, 3);
        // The first probe claims and swallows, so the other two know nothing of this touch.
        ct::touchBegan(1, 10, 10);
        journal().clear();
        if (c.destroy) {
            first->release();
        } else {
            dispatcher()->removeDelegate(first);
        }
        // No event is being dispatched now, so the cancel for a removed delegate comes during
        // removeDelegate and not later.
        EXPECT_EQ(journal(), c.journal);
        journal().clear();
        // The touch has lost its handler but is still down. Passing it on would give second a move
        // without a began.
        ct::touchMoved(1, 20, 20);
        ct::touchEnded(1, 20, 20);
        EXPECT_TRUE(journal().empty()) << "the moves and the end reach nobody else";
        // The next touch is dispatched as usual.
        ct::touchBegan(1, 10, 10);
        ct::touchEnded(1, 10, 10);
        // Identifier 1 is free again because its end was seen, so no cancel comes first. The
        // standard delegate stays silent because second swallows.
        EXPECT_EQ(journal(), (std::vector<std::string>{"second.began", "second.ended"}));
        // In the destroy case the one reference is already spent, and a second release would touch
        // freed memory.
        if (!c.destroy) first->release();
        dispatcher()->removeDelegate(second);
        dispatcher()->removeDelegate(standard);
        second->release();
        standard->release();
    }
}

TEST_F(TouchTest, AHandlerRemovedByAnotherDuringAnEventIsCancelledAfterIt) {
    Probe* holder = Probe::make("holder");
    Probe* remover = Probe::make("remover");
    holder->retain();
    remover->retain();
    // With one identifier each, the two probes hold different touches, so the event for touch 2
    // does not involve the holder itself.
    holder->claimOnlyId = 1;
    remover->claimOnlyId = 2;
    dispatcher()->addTargetedDelegate(holder, 1, true);
    dispatcher()->addTargetedDelegate(remover, 2, true);
    ct::touchBegan(1, 10, 10);
    ct::touchBegan(2, 10, 10);
    remover->onEvent = [holder](Probe*, int phase) {
        if (phase == 2) CCTouchDispatcher::sharedDispatcher()->removeDelegate(holder);
    };
    journal().clear();
    ct::touchEnded(2, 10, 10);
    // The holder has the lower number, yet its cancel comes second: it waits until the event that
    // caused the removal is finished.
    EXPECT_EQ(journal(), (std::vector<std::string>{"remover.ended", "holder.cancelled"}));
    journal().clear();
    // The finger of the removed holder is still down; its end must reach neither the holder again
    // nor the remover.
    ct::touchEnded(1, 10, 10);
    EXPECT_TRUE(journal().empty());
    dispatcher()->removeDelegate(remover);
    holder->release();
    remover->release();
}

TEST_F(TouchTest, ANewTouchWithALiveIdentifierCancelsTheOldOneFirst) {
    Probe* button = Probe::make("button");
    button->retain();
    dispatcher()->addTargetedDelegate(button, 0, true);
    ct::touchBegan(4, 10, 10);
    journal().clear();
    ct::touchBegan(4, 30, 30);  // the end of the first touch was lost
    ct::touchEnded(4, 30, 30);
    // The cancel closes the first touch before the second begins, so the button sees no two begans
    // in a row for one identifier.
    EXPECT_EQ(journal(), (std::vector<std::string>{"button.cancelled", "button.began", "button.ended"}));
    dispatcher()->removeDelegate(button);
    button->release();
}

TEST_F(TouchTest, AFadeCancelsTheTouchesInProgressAndTouchesBegunDuringItGoToNobody) {
    Probe* button = Probe::make("button");
    Probe* list = Probe::make("list");
    button->retain();
    list->retain();
    // Touch 1 stays with the button, while touch 2 is declined and falls through to the list.
    button->claimOnlyId = 1;
    dispatcher()->addTargetedDelegate(button, 0, true);
    dispatcher()->addStandardDelegate(list, 1);
    // The fade needs a scene to leave, and the touches below need one that is running.
    CCDirector::sharedDirector()->runWithScene(CCScene::node());
    ct::stepFrame();
    ct::touchBegan(1, 10, 10);  // held on the button
    ct::touchBegan(2, 50, 50);  // a finger on the list
    journal().clear();
    CCDirector::sharedDirector()->replaceScene(CCTransitionFade::transitionWithDuration(0.5f, CCScene::node()));
    // The replacement takes effect in this frame, and the cancels come with it: one for the
    // claimed touch and a set of one for the list.
    ct::stepFrame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"button.cancelled", "list.setCancelled1"}));
    journal().clear();
    ct::touchBegan(3, 70, 70);  // during the fade
    // Twice the length of the fade, so the transition is over before the late events are sent.
    ct::runFor(1.0f);
    ASSERT_FALSE(CCDirector::sharedDirector()->isTransitionRunning());
    // Touches 1 and 2 were already cancelled and touch 3 was never announced, so an entry for any
    // of them would be a second ending or one without a beginning.
    ct::touchMoved(1, 12, 12);
    ct::touchEnded(1, 12, 12);
    ct::touchEnded(2, 50, 50);
    ct::touchMoved(3, 71, 71);
    ct::touchEnded(3, 71, 71);
    EXPECT_TRUE(journal().empty()) << "touches of before or during the fade end for nobody";
    // The filter is switched off so that the button claims the tap whatever identifier it carries.
    button->claimOnlyId = -1;
    ct::tapAt(10, 10);
    EXPECT_EQ(journal(), (std::vector<std::string>{"button.began", "button.ended"}));
    dispatcher()->removeDelegate(button);
    dispatcher()->removeDelegate(list);
    button->release();
    list->release();
}

TEST_F(TouchTest, DoubleRegistrationIsIgnored) {
    Probe* p = Probe::make("p");
    dispatcher()->addTargetedDelegate(p, 5, true);
    // The first registration wins: priority 5 stays, and neither another priority nor the other
    // kind of registration replaces it or adds to it.
    dispatcher()->addTargetedDelegate(p, 7, false);
    dispatcher()->addStandardDelegate(p, 0);
    ASSERT_EQ(ct::touchRegistrations().size(), 1u);
    EXPECT_EQ(ct::touchRegistrations()[0].priority, 5);
    dispatcher()->removeDelegate(p);
}

// ---- layers

class TouchLayer : public CCLayer {
public:
    // Read when the layer registers, so it has to be set before the layer enters or is enabled.
    int priority = 0;
    // Registers on entering without the layer being touch enabled, as an alternative to the hook
    // below. It uses its own fixed priority and not the field above.
    bool explicitRegistration = false;
    // Replaces the default standard registration with a targeted, swallowing one; the base layer
    // calls it when an enabled layer is running.
    void registerWithTouchDispatcher() override {
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, priority, true);
    }
    void onEnter() override {
        if (explicitRegistration) CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, -158, true);
        CCLayer::onEnter();
    }
    void onExit() override {
        // Mirrors onEnter. The base class does not know of a registration made by hand, so the
        // layer takes it back itself.
        if (explicitRegistration) CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
        CCLayer::onExit();
    }
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        journal().push_back("layer.began");
        return true;
    }
    void keyBackClicked() override { journal().push_back("layer.back"); }
    void keyMenuClicked() override { journal().push_back("layer.menu"); }
    // The creation steps are written out because the inherited node() would build a plain CCLayer.
    static TouchLayer* make() {
        TouchLayer* l = new TouchLayer();
        l->init();
        l->autorelease();
        return l;
    }
};

TEST_F(TouchTest, LayersRegisterWhileRunningAndOnlyWhenEnabled) {
    CCScene* scene = CCScene::node();
    TouchLayer* plain = TouchLayer::make();
    TouchLayer* dialog = TouchLayer::make();
    dialog->explicitRegistration = true;
    TouchLayer* enabled = TouchLayer::make();
    enabled->priority = 1100;
    enabled->setIsTouchEnabled(true);
    scene->addChild(plain);
    scene->addChild(dialog);
    scene->addChild(enabled);
    EXPECT_TRUE(ct::touchRegistrations().empty());  // nothing before the scene runs
    CCDirector::sharedDirector()->runWithScene(scene);
    ct::stepFrame();
    auto regs = ct::touchRegistrations();
    ASSERT_EQ(regs.size(), 2u);  // the explicit one is not doubled, the plain layer has none
    // The cast picks the delegate base of the layer, which is the pointer type a registration
    // holds. The dialog comes first because -158 is below 1100.
    EXPECT_EQ(regs[0].delegate, static_cast<CCTouchDelegate*>(dialog));
    EXPECT_EQ(regs[1].delegate, static_cast<CCTouchDelegate*>(enabled));
    EXPECT_EQ(regs[1].priority, 1100);

    // While running, enabling and disabling act at once.
    plain->setIsTouchEnabled(true);
    // Enabling a running layer registers it without a new onEnter, through the same overridden
    // hook.
    EXPECT_TRUE(ct::touchRegistrationOf(plain, nullptr));
    enabled->setIsTouchEnabled(false);
    EXPECT_FALSE(ct::touchRegistrationOf(enabled, nullptr));

    // A default layer registers as a standard delegate at priority 0.
    CCLayer* standard = CCLayer::node();
    standard->setIsTouchEnabled(true);
    // The scene is already running, so adding the layer enters and registers it in this call, with
    // no frame in between.
    scene->addChild(standard);
    CCTouchRegistration reg{};
    ASSERT_TRUE(ct::touchRegistrationOf(standard, &reg));
    EXPECT_FALSE(reg.targeted);
    EXPECT_EQ(reg.priority, 0);

    scene->removeChild(dialog, true);
    EXPECT_FALSE(ct::touchRegistrationOf(dialog, nullptr));
    // Leaving the scene takes its remaining layers, plain and standard, out of the dispatcher.
    CCDirector::sharedDirector()->replaceScene(CCScene::node());
    ct::stepFrame();
    EXPECT_TRUE(ct::touchRegistrations().empty());
}

TEST_F(TouchTest, KeypadGoesToEveryRunningEnabledLayer) {
    CCScene* scene = CCScene::node();
    TouchLayer* a = TouchLayer::make();
    a->setIsKeypadEnabled(true);
    TouchLayer* b = TouchLayer::make();
    scene->addChild(a);
    scene->addChild(b);
    CCDirector::sharedDirector()->runWithScene(scene);
    ct::stepFrame();
    journal().clear();
    ct::pressBack();
    ct::pressMenu();
    // Both layers would write the same text, so the count tells them apart: one entry for each key
    // means that b, which is not enabled, got neither.
    EXPECT_EQ(journal(), (std::vector<std::string>{"layer.back", "layer.menu"}));
    b->setIsKeypadEnabled(true);
    a->setIsKeypadEnabled(false);
    // Enabling and disabling act at once on running layers, so b has already taken a's place.
    EXPECT_EQ(CCKeypadDispatcher::sharedDispatcher()->delegates().size(), 1u);
    scene->removeChild(b, true);
    EXPECT_TRUE(CCKeypadDispatcher::sharedDispatcher()->delegates().empty());
}

TEST_F(TouchTest, AKeypadLayerMayRemoveItselfAndOpenAnotherOnBack) {
    struct Closing : TouchLayer {
        std::function<void(Closing*)> onBack;
        bool* destroyed = nullptr;
        ~Closing() override {
            if (destroyed) *destroyed = true;
        }
        void keyBackClicked() override {
            // The entry is written first, so it is there even though the hook takes the layer out
            // of the scene.
            TouchLayer::keyBackClicked();
            if (onBack) onBack(this);
        }
    };
    CCScene* scene = CCScene::node();
    Closing* dialog = new Closing();
    dialog->init();
    bool destroyed = false;
    dialog->destroyed = &destroyed;
    dialog->setIsKeypadEnabled(true);
    scene->addChild(dialog);
    dialog->release();  // the scene holds the only reference
    TouchLayer* next = TouchLayer::make();
    next->retain();  // kept until the dialog adds it
    // It has no parent yet, so this sets the wish and the registration follows when it enters the
    // scene.
    next->setIsKeypadEnabled(true);
    // The hook and the pointers it captured are stored inside the dialog. They are read again
    // after the removal, so the dialog has to stay alive until the hook returns, not just until
    // removeFromParentAndCleanup does.
    dialog->onBack = [scene, next](Closing* self) {
        self->removeFromParentAndCleanup(true);
        self->setTag(1);         // still alive inside its own call
        scene->addChild(next);  // registers now, gets the next key, not this one
    };
    CCDirector::sharedDirector()->runWithScene(scene);
    ct::stepFrame();
    journal().clear();
    ct::pressBack();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(journal(), (std::vector<std::string>{"layer.back"}));
    ct::pressBack();
    // The journal was not cleared in between: the first entry is the dialog's, the second comes
    // from next.
    EXPECT_EQ(journal(), (std::vector<std::string>{"layer.back", "layer.back"}));
    EXPECT_EQ(CCKeypadDispatcher::sharedDispatcher()->delegates().size(), 1u);
    // Drops the test's reference; the scene's keeps the layer alive.
    next->release();
}

// ---- text input routing

class Field : public CCIMEDelegate {
public:
    std::string text;
    bool attached = false;
    bool refuseAttach = false;
    bool refuseDetach = false;
    bool canAttachWithIME() override { return !refuseAttach; }
    bool canDetachWithIME() override { return !refuseDetach; }
    void didAttachWithIME() override { attached = true; }
    void didDetachWithIME() override { attached = false; }
    // Takes the length as given and does not look for a terminator, so a piece of a longer string
    // can be handed over.
    void insertText(const char* t, int len) override { text.append(t, len); }
    void deleteBackward() override {
        // Calling pop_back on an empty string is undefined, so a backspace with no text does
        // nothing.
        if (!text.empty()) text.pop_back();
    }
};

TEST_F(TouchTest, TextGoesToTheAttachedFieldAndReturnEndsInput) {
    Field a, b;
    ct::insertText("lost");  // nobody attached
    ASSERT_TRUE(a.attachWithIME());
    EXPECT_TRUE(session.view()->isIMEKeyboardOpen());
    ct::insertText("hi");
    ct::deleteBackward();
    ct::insertText("ey");
    EXPECT_EQ(a.text, "hey");
    // Another field takes over: the first lets go.
    ASSERT_TRUE(b.attachWithIME());
    // The change of owner sends the first field its detach notice without a call on that field.
    EXPECT_FALSE(a.attached);
    // The x goes in, the line break ends input and closes the keyboard, and the y then finds no
    // field attached.
    ct::insertText("x\ny");
    EXPECT_EQ(b.text, "x");
    EXPECT_FALSE(b.attached);
    EXPECT_FALSE(session.view()->isIMEKeyboardOpen());
    EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    b.refuseAttach = true;
    EXPECT_FALSE(b.attachWithIME());
    // It is not attached at this point, so there is nothing to detach and the answer is false
    // although it would not refuse.
    EXPECT_FALSE(b.detachWithIME());
    // A field that keeps the keyboard at Return gets the text after it too.
    Field c;
    c.refuseDetach = true;
    ASSERT_TRUE(c.attachWithIME());
    // The line breaks are taken as Return and are not stored, so the two pieces join to abcd.
    ct::insertText("ab\ncd\n");
    EXPECT_EQ(c.text, "abcd");
    EXPECT_TRUE(c.attached);
    c.refuseDetach = false;
    // The break comes first and now detaches the field, so the text behind it is dropped and abcd
    // stays as it was.
    ct::insertText("\nlost");
    EXPECT_FALSE(c.attached);
    EXPECT_EQ(c.text, "abcd");
}

TEST_F(TouchTest, NoTouchOrKeyReachesAnythingDuringATransition) {
    CCScene* first = CCScene::node();
    TouchLayer* layer = TouchLayer::make();
    layer->setIsTouchEnabled(true);
    layer->setIsKeypadEnabled(true);
    first->addChild(layer);
    CCDirector::sharedDirector()->runWithScene(first);
    ct::stepFrame();
    CCDirector::sharedDirector()->replaceScene(CCTransitionFade::transitionWithDuration(0.5f, CCScene::node()));
    // The replacement has been asked for but no frame has run, so the old scene and its enabled
    // layer are still in place for the first round of input.
    journal().clear();
    Field field;
    // Attaching still works while the change is pending; it is the typing that is held back.
    ASSERT_TRUE(field.attachWithIME());
    ct::tapAt(10, 10);  // before the next frame: the change is already pending
    ct::pressBack();
    ct::insertText("a");
    ct::stepFrame();
    ct::tapAt(10, 10);
    ct::insertText("b");
    ct::deleteBackward();
    // Return is blocked like other text. Had it got through, it would have ended input and left
    // the field detached.
    ct::insertText("\n");
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(field.text, "") << "typing during the fade does not reach the leaving screen's field";
    EXPECT_TRUE(field.attached);
}
