// The busy cursor as a service: the gateway shows it while a request runs and restores the
// default afterwards. The default implementation sets the application's override cursor
// when a GUI application exists and does nothing otherwise; tests install a recorder.
#pragma once

namespace ui {

class Cursor {
public:
    virtual ~Cursor() = default;
    // Idempotent: showing twice needs one restore.
    virtual void showBusy() = 0;
    virtual void restoreDefault() = 0;
    virtual bool isBusy() const = 0;
};

Cursor& cursor();
// Installs c (not owned); nullptr goes back to the default.
void setCursor(Cursor* c);

// Shows the busy cursor for the lifetime of the object.
class BusyCursor {
public:
    BusyCursor() { cursor().showBusy(); }
    ~BusyCursor() { cursor().restoreDefault(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// While one lives, the operator's input waits: a screen runs work in a loop of its own that
// keeps input back (until its progress box shows), and a click made meanwhile is taken only
// afterwards. The replay driver (in the host program) holds its next line as long as input is
// held. GUI thread only.
class HoldInput {
public:
    HoldInput();
    ~HoldInput();
    HoldInput(const HoldInput&) = delete;
    HoldInput& operator=(const HoldInput&) = delete;
};
bool inputHeld();

// Remembers the state and how often it changed.
class RecordingCursor : public Cursor {
public:
    void showBusy() override {
        if (!busy_) ++shown_;
        busy_ = true;
    }
    void restoreDefault() override { busy_ = false; }
    bool isBusy() const override { return busy_; }
    int timesShown() const { return shown_; }

private:
    bool busy_ = false;
    int shown_ = 0;
};

}  // namespace ui
