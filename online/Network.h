#pragma once
// Whether the device can reach our services. The check is one short HTTP exchange made in the
// calling frame, bounded by HttpLimits (about two seconds at worst).
#include <string>

class Network {
public:
    // True when the reachability address answers with a 2xx status; every failure is false.
    static bool IsInternetConnected();
    // The answer for a status that arrived.
    static bool IsReachableStatus(long status) { return status >= 200 && status <= 299; }
};
