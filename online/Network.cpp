#include "online/Network.h"

#include "engine/Log.h"
#include "online/Addresses.h"
#include "online/HttpGet.h"

bool Network::IsInternetConnected() {
    const online::HttpResponse response = online::HttpGet(online::addresses::Reachability());
    if (!response.arrived) {
        engine::Log::Warning("Reachability check failed: " + response.error);
        return false;
    }
    return IsReachableStatus(response.status);
}
