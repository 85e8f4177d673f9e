#pragma once
#include <QByteArray>

#include <optional>

// Whether the machine has a way out to a network: a default route on an
// interface other than loopback (IPv4 or IPv6).
bool IsConnected();

// Tests decide what IsConnected answers; nothing goes back to the routes.
void SetConnectedForTests(std::optional<bool> connected);

// The same test on the text of /proc/net/route and /proc/net/ipv6_route.
bool HasDefaultRoute(const QByteArray& ipv4Routes, const QByteArray& ipv6Routes);
