/*
 * Gives defaults only for the baud code and the four timer words; any other address returns false
 * without writing, and a null value pointer is allowed.
 */
#include "eeprom_field_table.h"

#include "orbisk_protocol.h"

namespace orbisk {

bool eepromFieldDefault(int byteAddress, int *value)
{
    int v;
    switch (byteAddress) {
    case ORB_ADDR_BAUD: v = ORB_BAUD_CODE_38400; break;
    case ORB_ADDR_TIMER_PRESCALER: v = ORB_DEFAULT_PRESCALER; break;
    case ORB_ADDR_TIMER_POSTSCALER: v = ORB_DEFAULT_POSTSCALER; break;
    case ORB_ADDR_TIMER_COMPARE: v = ORB_DEFAULT_COMPARE; break;
    case ORB_ADDR_TIMER_TICKS_INTERVAL: v = ORB_DEFAULT_TICKS_INTERVAL; break;
    default: return false;
    }
    if (value) *value = v;
    return true;
}

} // namespace orbisk
