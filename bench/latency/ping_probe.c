/* Measures how fast a window's GUI thread answers, from outside its process.
 *
 *   ping_probe WINDOW-ID SECONDS
 *
 * Every 10 ms it sends the window a _NET_WM_PING, as a window manager does, and waits
 * for the answer: the client's toolkit sends the message back to the root window from
 * its event loop, so the round trip is how long the program's GUI thread leaves its
 * events waiting. Needs a display without window manager (the probe takes the root
 * window's substructure-redirect events, which only one client may). Prints one line
 * per second with the largest round trip of that second, then the overall maximum,
 * in milliseconds. A ping left unanswered for 5 s counts as 5000 ms. */
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <sys/select.h>

static double Now(void) {
  struct timespec T;
  clock_gettime(CLOCK_MONOTONIC, &T);
  return T.tv_sec * 1000.0 + T.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  if (argc < 3) { fprintf(stderr, "usage: ping_probe WINDOW-ID SECONDS\n"); return 2; }
  const Window Win = (Window)strtoul(argv[1], NULL, 0);
  const double Seconds = atof(argv[2]);
  Display* D = XOpenDisplay(NULL);
  if (!D) { fprintf(stderr, "no display\n"); return 2; }
  const Window Root = DefaultRootWindow(D);
  XSelectInput(D, Root, SubstructureRedirectMask | SubstructureNotifyMask);
  const Atom Protocols = XInternAtom(D, "WM_PROTOCOLS", False), Ping = XInternAtom(D, "_NET_WM_PING", False);
  const double Start = Now();
  double Max = 0, SecondMax = 0, SecondStart = Start;
  long Serial = 0, Count = 0;
  while (Now() - Start < Seconds * 1000) {
    XEvent E = {0};
    E.xclient.type = ClientMessage;
    E.xclient.window = Win;
    E.xclient.message_type = Protocols;
    E.xclient.format = 32;
    E.xclient.data.l[0] = (long)Ping;
    E.xclient.data.l[1] = ++Serial;  /* stands in for the timestamp; echoed back */
    E.xclient.data.l[2] = (long)Win;
    const double Sent = Now();
    XSendEvent(D, Win, False, NoEventMask, &E);
    XFlush(D);
    double Trip = -1;
    while (Trip < 0 && Now() - Sent < 5000) {
      while (XPending(D)) {
        XEvent R;
        XNextEvent(D, &R);
        if (R.type == ClientMessage && R.xclient.message_type == Protocols && (Atom)R.xclient.data.l[0] == Ping &&
            R.xclient.data.l[1] == Serial)
          Trip = Now() - Sent;
        else if (R.type == MapRequest)
          XMapWindow(D, R.xmaprequest.window);  /* dialogs still appear without a manager */
        else if (R.type == ConfigureRequest) {
          XWindowChanges C = {R.xconfigurerequest.x, R.xconfigurerequest.y, R.xconfigurerequest.width,
                              R.xconfigurerequest.height, 0, 0, 0};
          XConfigureWindow(D, R.xconfigurerequest.window, R.xconfigurerequest.value_mask & 0xF, &C);
        }
      }
      if (Trip >= 0) break;
      fd_set Fds;
      FD_ZERO(&Fds);
      FD_SET(ConnectionNumber(D), &Fds);
      struct timeval Tv = {0, 1000};
      select(ConnectionNumber(D) + 1, &Fds, NULL, NULL, &Tv);
    }
    if (Trip < 0) Trip = 5000;
    ++Count;
    if (Trip > Max) Max = Trip;
    if (Trip > SecondMax) SecondMax = Trip;
    if (Now() - SecondStart >= 1000) {
      printf("second %.0f: max %.1f ms\n", (Now() - Start) / 1000, SecondMax);
      fflush(stdout);
      SecondMax = 0;
      SecondStart = Now();
    }
    const double Left = 10 - (Now() - Sent);
    if (Left > 0) {
      struct timespec W = {0, (long)(Left * 1e6)};
      nanosleep(&W, NULL);
    }
  }
  printf("pings %ld, max round trip %.1f ms\n", Count, Max);
  XCloseDisplay(D);
  return 0;
}
