#pragma once

#include <QByteArray>
#include <QWidget>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// A desktop of two screens for the tests of what the program does with a second screen; the
// offscreen platform of the other tests has a single screen. It starts a virtual X server whose
// two screens form one desktop (Xinerama: Qt reads the screens from it when the server offers no
// RandR, whose single output would hide the second screen) and points the program at it. Make it
// before the application object, which connects to the display; the server ends with this object.
// Without Xvfb on the system there is no display: isRunning() is false.
class TwoScreenDisplay
{
public:
    TwoScreenDisplay()
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        m_server = ::fork();
        if (m_server == 0) {
            // A test that crashes takes its server with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(channel[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            const QByteArray fd = QByteArray::number(channel[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x800x24", "-screen",
                     "1", "1152x864x24", "+xinerama", "-extension", "RANDR", "-nolisten", "tcp", "-noreset",
                     static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(channel[1]);
        // The server writes its display number once it takes connections.
        QByteArray number;
        pollfd ready{channel[0], POLLIN, 0};
        char c = 0;
        while (m_server > 0 && ::poll(&ready, 1, 30000) > 0 && ::read(channel[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        ::close(channel[0]);
        if (number.isEmpty()) {
            stop();
            return;
        }
        qputenv("DISPLAY", ":" + number);
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_running = true;
    }

    ~TwoScreenDisplay() { stop(); }

    TwoScreenDisplay(const TwoScreenDisplay &) = delete;
    TwoScreenDisplay &operator=(const TwoScreenDisplay &) = delete;

    bool isRunning() const { return m_running; }

private:
    void stop()
    {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
        m_server = -1;
        m_running = false;
    }

    pid_t m_server = -1;
    bool m_running = false;
};

// Asks a window to close the way a window manager does when the user clicks the close button of
// its title bar: a WM_DELETE_WINDOW message of the window manager protocol, sent from a connection
// of its own. The X library is the one the program's platform plugin loaded, found at run time.
inline bool requestCloseLikeWindowManager(QWidget *window)
{
    void *xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!xcb)
        xcb = ::dlopen("libxcb.so.1", RTLD_NOW);
    if (!xcb)
        return false;
    const auto symbol = [xcb](auto function, const char *name) {
        return reinterpret_cast<decltype(function)>(::dlsym(xcb, name));
    };
    const auto connect = symbol(&xcb_connect, "xcb_connect");
    const auto internAtom = symbol(&xcb_intern_atom, "xcb_intern_atom");
    const auto internAtomReply = symbol(&xcb_intern_atom_reply, "xcb_intern_atom_reply");
    const auto sendEvent = symbol(&xcb_send_event, "xcb_send_event");
    const auto flush = symbol(&xcb_flush, "xcb_flush");
    const auto disconnect = symbol(&xcb_disconnect, "xcb_disconnect");
    if (!connect || !internAtom || !internAtomReply || !sendEvent || !flush || !disconnect)
        return false;
    xcb_connection_t *connection = connect(nullptr, nullptr);
    const auto atom = [&](const char *name) {
        xcb_intern_atom_reply_t *reply = internAtomReply(
            connection, internAtom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    sendEvent(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
              reinterpret_cast<const char *>(&message));
    flush(connection);
    // A round trip: the server has sent the message on before this connection goes, which would
    // otherwise drop a request it had not read yet.
    atom("WM_DELETE_WINDOW");
    disconnect(connection);
    return message.type != XCB_ATOM_NONE && message.data.data32[0] != XCB_ATOM_NONE;
}
