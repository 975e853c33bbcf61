#include "services/notifications/DesktopNotifications.h"

#ifdef LAIRKEEP_HAVE_DBUS
#include <dbus/dbus.h>
#endif

namespace lk {

namespace {

#ifdef LAIRKEEP_HAVE_DBUS
// org.freedesktop.Notifications.Notify on the session bus.
class DbusNotificationSink : public DesktopNotificationSink {
  public:
    // A private connection has to be closed by its owner before the last reference is dropped;
    // unref alone is not enough.
    ~DbusNotificationSink() override {
        if (conn_) {
            dbus_connection_close(conn_);
            dbus_connection_unref(conn_);
        }
    }
    bool Show(const std::string& title, const std::string& message, std::string& why) override {
        if (!Connect(why)) return false;
        DBusMessage* msg =
            dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                         "org.freedesktop.Notifications", "Notify");
        if (!msg) {
            why = "out of memory";
            return false;
        }
        // libdbus takes the address of each value, for strings the address of a char pointer, so
        // the arguments need named variables.
        const char* app = "Lairkeep";
        const char* icon = "";
        const char* summary = title.c_str();
        const char* body = message.c_str();
        // Zero asks for a new notification instead of replacing an earlier one, and the timeout of
        // -1 leaves the display time to the notification service.
        dbus_uint32_t replaces = 0;
        dbus_int32_t timeout = -1;
        DBusMessageIter args, arr, dict;
        dbus_message_iter_init_append(msg, &args);
        // The order and types are fixed by the Notify signature, susssasa{sv}i. The && chain stops
        // at the first append that fails.
        bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
                  dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
                  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
                  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
                  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
        // Notify also expects a list of actions and a dictionary of hints. Both are sent empty,
        // opened and closed at once, since leaving them out would break the signature.
        ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &arr) &&
             dbus_message_iter_close_container(&args, &arr);
        ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict) &&
             dbus_message_iter_close_container(&args, &dict);
        ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
        if (!ok) {
            dbus_message_unref(msg);
            why = "the message could not be built (text not valid UTF-8?)";
            return false;
        }
        DBusError err;
        dbus_error_init(&err);
        // A short wait: a desktop without a notification daemon answers at once with an error.
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(conn_, msg, 1000, &err);
        // Sending does not take over our reference, so the message is released here whether or not
        // a reply came.
        dbus_message_unref(msg);
        if (!reply) {
            // An error reply also arrives as null with err filled in. Its text is copied into why
            // before dbus_error_free releases it.
            why = err.message ? err.message : "no answer from the notification service";
            dbus_error_free(&err);
            return false;
        }
        dbus_message_unref(reply);
        return true;
    }

  private:
    bool Connect(std::string& why) {
        if (conn_) return true;
        DBusError err;
        dbus_error_init(&err);
        // A private connection is not shared with other D-Bus users in the process, which is what
        // lets the destructor close it.
        conn_ = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
        if (!conn_) {
            why = err.message ? err.message : "no session bus";
            dbus_error_free(&err);
            return false;
        }
        // Connections from dbus_bus_get_private end the whole process when the bus goes away
        // unless this is switched off.
        dbus_connection_set_exit_on_disconnect(conn_, false);
        return true;
    }
    DBusConnection* conn_ = nullptr;
};
#else
class NoNotificationSink : public DesktopNotificationSink {
  public:
    bool Show(const std::string&, const std::string&, std::string& why) override {
        why = "this build has no D-Bus";
        return false;
    }
};
#endif

}  // namespace

std::unique_ptr<DesktopNotificationSink> MakeSessionNotificationSink() {
#ifdef LAIRKEEP_HAVE_DBUS
    return std::make_unique<DbusNotificationSink>();
#else
    return std::make_unique<NoNotificationSink>();
#endif
}

}  // namespace lk
