#pragma once

// All display controls.
#include "platform/controls/air.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwgraph.h"
#include "platform/controls/cwknob.h"
#include "platform/controls/cwnumedit.h"
#include "platform/controls/cwslide.h"
