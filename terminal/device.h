// The device behind the console: a real terminal, or the scripted terminal of the tests.
// The console operations (conio/) call only this; above conio/ only main sees a device,
// the terminal it opens and hands to the console.
#pragma once
#include <cstddef>
#include <cstdint>

#include "terminal/screen.h"

class Device {
  public:
    virtual ~Device() = default;
    // Shows the screen (cells, cursor position and shape). Called before every wait.
    virtual void present(const Screen& screen) = 0;
    // Waits up to ms milliseconds for a key; true when one is ready. 0 only polls.
    // While it waits the process sleeps; a scripted device moves its clock instead.
    virtual bool wait_key(int ms) = 0;
    // The next key code: a character 1..255, or 255 + scan code for an extended key.
    // Called only after wait_key reported a key.
    virtual int read_key() = 0;
    // Starts a tone of hz hertz; 0 stops it. A terminal rings its bell once per tone.
    virtual void tone(int hz) = 0;
    // A pause of ms milliseconds.
    virtual void sleep_ms(int ms) = 0;
    // Local wall-clock time in milliseconds since the epoch.
    virtual int64_t now_ms() = 0;
    // The clock idle minutes and seconds are counted on: the wall clock in milliseconds since
    // the epoch, in any time zone (a zone moves it by whole minutes). The real terminal
    // leaves the zone out, whose file only a PDF's name needs.
    virtual int64_t clock_ms() { return now_ms(); }
    // Bytes sent to the printer.
    virtual void print(const char* bytes, size_t n) = 0;
    // A print job has ended; bytes are all it sent. The program keeps every job as a PDF
    // file of its own as well, drawn by its helper program (helper/pdf_helper.h); false
    // when that could not be written, and why in last_job_pdf. The file's name goes into
    // written.
    virtual bool finish_job(const char* job, const char* bytes, size_t n, bool condensed,
                            char* written, size_t size);
    // True on a display without colours: the colour table then maps onto mono attributes.
    virtual bool monochrome() = 0;
};

// The device in use. The program installs the real terminal at start; tests install a script.
Device& device();
void install_device(Device* d);
