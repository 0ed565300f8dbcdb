"""An accessibility peer that answers GetApplicationBusAddress with an address of its choice.

    /usr/bin/python3 hostile_atspi_peer.py A11Y_BUS_ADDRESS ANSWER LOG_FILE

Joins the accessibility bus, embeds itself in the registry as an application whose bridge is on
(its cache object has the Cache interface), and answers GetApplicationBusAddress with ANSWER
(for instance a unixexec: address naming a program). Writes "ready" to LOG_FILE once embedded
and "asked" each time its address is asked for. Everything else it is asked it answers
emptily. Run with Debian's python3 (python3-gi).
"""

import sys

from gi.repository import Gio, GLib

ROOT = "/org/a11y/atspi/accessible/root"
CACHE = "/org/a11y/atspi/cache"
ROOT_XML = """<node>
 <interface name="org.a11y.atspi.Application">
  <method name="GetApplicationBusAddress"><arg type="s" direction="out"/></method>
 </interface>
 <interface name="org.a11y.atspi.Accessible">
  <property name="Name" type="s" access="read"/>
  <property name="ChildCount" type="i" access="read"/>
  <method name="GetChildren"><arg type="a(so)" direction="out"/></method>
  <method name="GetRole"><arg type="u" direction="out"/></method>
  <method name="GetState"><arg type="au" direction="out"/></method>
  <method name="GetInterfaces"><arg type="as" direction="out"/></method>
 </interface>
</node>"""
CACHE_XML = """<node>
 <interface name="org.a11y.atspi.Cache">
  <method name="GetItems"><arg type="a((so)(so)(so)iiassusau)" direction="out"/></method>
 </interface>
</node>"""
ROLE_APPLICATION = 75


def main():
    address, answer, log_path = sys.argv[1:4]

    def note(line):
        with open(log_path, "a") as log:
            log.write(line + "\n")

    connection = Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)

    replies = {
        "GetChildren": GLib.Variant("(a(so))", ([],)),
        "GetRole": GLib.Variant("(u)", (ROLE_APPLICATION,)),
        "GetState": GLib.Variant("(au)", ([0, 0],)),
        "GetInterfaces": GLib.Variant("(as)", (["org.a11y.atspi.Accessible", "org.a11y.atspi.Application"],)),
        "GetItems": GLib.Variant("(a((so)(so)(so)iiassusau))", ([],)),
    }

    def on_call(_conn, _sender, _path, _interface, method, _params, invocation):
        if method == "GetApplicationBusAddress":
            note("asked")
            invocation.return_value(GLib.Variant("(s)", (answer,)))
        elif method in replies:
            invocation.return_value(replies[method])
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_get(_conn, _sender, _path, _interface, name):
        return GLib.Variant("s", "hostile") if name == "Name" else GLib.Variant("i", 0)

    for path, xml in ((ROOT, ROOT_XML), (CACHE, CACHE_XML)):
        for info in Gio.DBusNodeInfo.new_for_xml(xml).interfaces:
            connection.register_object(path, info, on_call, on_get, None)
    connection.call_sync("org.a11y.atspi.Registry", ROOT, "org.a11y.atspi.Socket", "Embed",
                         GLib.Variant("((so))", ((connection.get_unique_name(), ROOT),)),
                         GLib.VariantType("((so))"), Gio.DBusCallFlags.NONE, 5000, None)
    note("ready")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
