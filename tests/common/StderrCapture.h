#pragma once

#include "common/StreamCapture.h"
