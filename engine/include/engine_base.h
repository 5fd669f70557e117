// Engine base: object model, containers, geometry, colours, log, files, property lists, XML
// reading, user defaults, configuration and audio.
#pragma once

#include "ccTypes.h"
#include "CCObject.h"
#include "CCAutoreleasePool.h"
#include "CCGeometry.h"
#include "CCAffineTransform.h"
#include "CCLog.h"
#include "CCString.h"
#include "CCArray.h"
#include "CCMutableArray.h"
#include "CCMutableDictionary.h"
#include "CCSet.h"
#include "CCSAXParser.h"
#include "CCFileUtils.h"
#include "CCUserDefault.h"
#include "CCConfiguration.h"
#include "SimpleAudioEngine.h"
#include "CCBaseReset.h"
