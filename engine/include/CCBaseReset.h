// Test support: puts every engine-base singleton back to its start state.
#pragma once

namespace cocos2d {

// Ends the audio engine (default backend again), drops the user defaults unflushed (default
// path again), clears the resource path, restores the configuration defaults and drains and
// drops every autorelease pool. Call it after the node-side singletons have been reset, since
// draining the pool may free objects they still point to.
void CCResetEngineBaseForTests();

}  // namespace cocos2d
