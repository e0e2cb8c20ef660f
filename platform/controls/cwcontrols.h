#pragma once

// All display controls.
#include "air.h"
#include "cwbutton.h"
#include "cwgraph.h"
#include "cwknob.h"
#include "cwnumedit.h"
#include "cwslide.h"
