#pragma once
#include "CCKeypadDelegate.h"
