// The device the console talks to. Until one is installed a silent device stands in, so a
// console call before start-up (or after a test) does nothing harmful.
#include "terminal/device.h"

#include "helper/pdf_helper.h"

namespace {

class SilentDevice : public Device {
  public:
    void present(const Screen&) override {}
    bool wait_key(int) override { return true; }
    int read_key() override { return 27; }
    void tone(int) override {}
    void sleep_ms(int) override {}
    int64_t now_ms() override { return 0; }
    void print(const char*, size_t) override {}
    bool monochrome() override { return false; }
    bool finish_job(const char*, const char*, size_t, bool, char* written, size_t size) override {
        if (size) written[0] = '\0';
        return true;
    }
};

SilentDevice silent;
Device* current = &silent;

}  // namespace

bool Device::finish_job(const char* job, const char* bytes, size_t n, bool condensed, char* written,
                        size_t size) {
    return draw_job_pdf(job, bytes, n, condensed, now_ms(), written, size) == HelperMiss::kNone;
}

Device& device() {
    return *current;
}
void install_device(Device* d) {
    current = d ? d : &silent;
}
