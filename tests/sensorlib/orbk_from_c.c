/* The library header compiled as C: the serial-number reply's checksum and a
 * status text, reached through the C declarations. */
#include "sensorlib/orbk.h"

#include <string.h>

int orbk_from_c(void)
{
    const unsigned char reply[5] = {0xF1, 0x01, 0x02, 0x01, 0xF3};
    int16_t minusOne;
    const unsigned char ffff[2] = {0xFF, 0xFF};
    minusOne = orbk_be16s(ffff);
    if (orbk_checksum(reply, 5) != orbk_be16(reply + 3)) return 1;
    if (strcmp(orbk_error_text(ORBK_ERR_DEVICE), "Invalid device Number") != 0) return 2;
    if (minusOne != -1) return 3;
    if (orbk_map_device(ORBK_DEVICES, 1) != ORBK_ERR_DEVICE) return 4;
    return 0;
}
