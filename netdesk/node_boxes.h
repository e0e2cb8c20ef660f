#pragma once

#include <array>

class QCheckBox;
class QRadioButton;

// The address boxes of orbnet's windows (elements 1..15 by node address):
// the boxes of the active nodes enabled and ticked, their option buttons
// enabled, the first active node's option chosen. Other addresses are left
// as they are.
void offerActiveNodes(const std::array<QCheckBox*, 16>& checks, const std::array<QRadioButton*, 16>& options);
