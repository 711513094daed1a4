'''A desktop portal with only its Settings interface, for python3-dbusmock.

Parameters: {"settings": [[namespace, key, value], ...]} gives the values Read answers. The test changes one with
org.freedesktop.DBus.Mock.SetSetting(namespace, key, value), which also emits SettingChanged as the portal does.
Read wraps each value in a second variant, as the portal's Read does.
'''

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Settings'
SYSTEM_BUS = False


def nested(value):
    '''The value inside two variants: Read's own answer and the setting's.'''
    if isinstance(value, (bool, dbus.Boolean)):
        return dbus.Boolean(value, variant_level=2)
    if isinstance(value, int):
        return dbus.Int32(value, variant_level=2)
    return dbus.String(value, variant_level=2)


def load(mock, parameters):
    mock.nested = nested
    mock.portal_settings = {}
    for namespace, key, value in parameters.get('settings', []):
        mock.portal_settings[(namespace, key)] = value
    mock.AddProperty(MAIN_IFACE, 'version', dbus.UInt32(1))
    mock.AddMethods(MAIN_IFACE, [
        ('Read', 'ss', 'v',
         'key = (args[0], args[1])\n'
         'if key not in self.portal_settings:\n'
         '    raise dbus.exceptions.DBusException("no such setting",'
         ' name="org.freedesktop.portal.Error.NotFound")\n'
         'ret = self.nested(self.portal_settings[key])'),
    ])
    mock.AddMethod(MOCK_IFACE, 'SetSetting', 'ssv', '',
                   'self.portal_settings[(args[0], args[1])] = args[2]\n'
                   'self.EmitSignal("org.freedesktop.portal.Settings", "SettingChanged", "ssv",'
                   ' [args[0], args[1], args[2]])')
