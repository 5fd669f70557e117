/*
 * Ties each observer's registration with the service to its own lifetime.
 */
#include "SocialObserver.h"

#include "AchievementInterface.h"

SocialObserver::SocialObserver() { AchievementInterface::instance()->addObserver(this); }

SocialObserver::~SocialObserver() { AchievementInterface::instance()->removeObserver(this); }
