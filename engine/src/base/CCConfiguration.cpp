/*
 * Creates the shared configuration on first request; purging deletes it, so pointers kept from
 * before become invalid.
 */
#include "CCConfiguration.h"

namespace cocos2d {

namespace {
CCConfiguration* g_configuration = nullptr;
}

CCConfiguration* CCConfiguration::sharedConfiguration() {
    if (!g_configuration) g_configuration = new CCConfiguration();
    return g_configuration;
}

void CCConfiguration::purgeConfiguration() {
    delete g_configuration;
    g_configuration = nullptr;
}

}  // namespace cocos2d
