#pragma once
// The game's HTTP backend: libcurl behind online::HttpClient. The game installs it at its start;
// the services never link it, so a replay they run can reach no network.
namespace online {

void UseCurl();

}  // namespace online
