/* arc4random for the released program: the static C++ runtime of Debian 12 (std::random_device)
 * refers to it, and glibc has it only since 2.36. Defined here from getrandom (glibc 2.25), the
 * program asks nothing of the C library newer than 2.35 and so runs on Ubuntu 22.04 as well. */
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/random.h>

uint32_t arc4random(void) {
    uint32_t value;
    size_t have = 0;
    while (have < sizeof value) {
        const ssize_t got = getrandom((char*)&value + have, sizeof value - have, 0);
        if (got > 0) {
            have += (size_t)got;
        } else if (got < 0) {
            /* Only an interrupted call is worth repeating; there is no value to return otherwise. */
            if (errno != EINTR) abort();
        }
    }
    return value;
}
