#!/usr/bin/python3
"""A recording notification service for tests.

Owns org.freedesktop.Notifications on the session bus given by DBUS_SESSION_BUS_ADDRESS
and appends every Notify call, with its exact arguments, as one JSON line to the file
named by the first argument. Prints "ready" on stdout once it owns the name.
An optional second argument delays every answer by that many milliseconds, to stand in
for a slow service.
"""

import json
import sys
import time

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>
"""

log_path = sys.argv[1]
delay_ms = int(sys.argv[2]) if len(sys.argv) > 2 else 0
next_id = 0


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global next_id
    if method == "Notify":
        app_name, replaces_id, app_icon, summary, body, actions, hints, timeout = parameters.unpack()
        entry = {
            "appName": app_name,
            "replacesId": replaces_id,
            "appIcon": app_icon,
            "summary": summary,
            "body": body,
            "actions": actions,
            "hints": sorted(hints.keys()),
            "expireTimeout": timeout,
        }
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry, ensure_ascii=False) + "\n")
        if delay_ms:
            time.sleep(delay_ms / 1000)
        next_id += 1
        invocation.return_value(GLib.Variant("(u)", (next_id,)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("recorder", "plumea-tests", "1", "1.2")))
    else:
        invocation.return_value(None)


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call, None, None)


def on_name(connection, name):
    print("ready", flush=True)


def on_lost(connection, name):
    print("name lost", file=sys.stderr, flush=True)
    sys.exit(1)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE, on_bus, on_name,
                 on_lost)
GLib.MainLoop().run()
