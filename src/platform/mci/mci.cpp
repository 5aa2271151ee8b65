#include "platform/mci/mci.h"
#include "platform/files.h"

#include <alsa/asoundlib.h>
#include <mpg123.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mci {
namespace {

Text ascii_lower(Text s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Blank-separated words; a double-quoted word keeps its blanks. GBK trail bytes are never a
// blank or a quote, so the bytes can be scanned as they are.
std::vector<Text> split_words(const Text& command) {
    std::vector<Text> words;
    std::size_t i = 0, n = command.size();
    while (i < n) {
        while (i < n && (command[i] == ' ' || command[i] == '\t'))
            ++i;
        if (i >= n) break;
        Text w;
        if (command[i] == '"') {
            std::size_t end = command.find('"', i + 1);
            if (end == Text::npos) end = n;
            w = command.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < n && command[end] != ' ' && command[end] != '\t')
                ++end;
            w = command.substr(i, end - i);
            i = end;
        }
        words.push_back(w);
    }
    return words;
}

const char* alsa_device() {
    const char* d = std::getenv("TOOLBOX_ALSA_DEVICE");
    return d && *d ? d : "default";
}

struct Mpg123Handle {
    mpg123_handle* h = nullptr;
    long rate = 0;
    int channels = 0;
    explicit Mpg123Handle(const std::string& path) {
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        int err = 0;
        h = mpg123_new(nullptr, &err);
        if (!h) return;
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        int enc = 0;
        if (mpg123_open(h, path.c_str()) != MPG123_OK ||
            mpg123_getformat(h, &rate, &channels, &enc) != MPG123_OK || rate <= 0 || channels <= 0) {
            close();
            return;
        }
        // Always 16-bit samples, whatever the decoder would choose.
        mpg123_format_none(h);
        mpg123_format(h, rate, channels, MPG123_ENC_SIGNED_16);
    }
    ~Mpg123Handle() { close(); }
    Mpg123Handle(const Mpg123Handle&) = delete;
    Mpg123Handle& operator=(const Mpg123Handle&) = delete;
    void close() {
        if (h) {
            mpg123_close(h);
            mpg123_delete(h);
        }
        h = nullptr;
    }
    explicit operator bool() const { return h != nullptr; }
};

class Device {
  public:
    Device(std::string path, long length_ms) : path_(std::move(path)), length_ms_(length_ms) {}
    ~Device() { stop(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Playing on: a play while playing only waits when asked to.
    unsigned play(bool wait) {
        {
            std::lock_guard lock(mutex_);
            if (!playing_) {
                join_locked();
                snd_pcm_t* pcm = nullptr;
                if (snd_pcm_open(&pcm, alsa_device(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
                    return MCIERR_HARDWARE;
                stop_ = false;
                playing_ = true;
                position_ms_ = 0;
                thread_ = std::thread([this, pcm] { run(pcm); });
            }
        }
        while (wait && playing_)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return 0;
    }
    void stop() {
        std::lock_guard lock(mutex_);
        stop_ = true;
        join_locked();
    }
    bool playing() const { return playing_; }
    long length_ms() const { return length_ms_; }
    long position_ms() const { return position_ms_; }

  private:
    void join_locked() {
        if (thread_.joinable()) thread_.join();
    }

    // Decodes and writes until the end or a stop; the PCM is never blocked on, so a stop is seen
    // within one wait period.
    void run(snd_pcm_t* pcm) {
        Mpg123Handle dec(path_);
        if (dec && snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                      unsigned(dec.channels), unsigned(dec.rate), 1, 200000) == 0) {
            std::vector<unsigned char> buf(16384);
            long long frames_done = 0;
            const std::size_t frame_bytes = std::size_t(dec.channels) * 2;
            bool ok = true;
            while (ok && !stop_) {
                std::size_t got = 0;
                int r = mpg123_read(dec.h, buf.data(), buf.size(), &got);
                std::size_t off = 0;
                while (ok && !stop_ && off + frame_bytes <= got) {
                    snd_pcm_sframes_t w =
                        snd_pcm_writei(pcm, buf.data() + off, snd_pcm_uframes_t((got - off) / frame_bytes));
                    if (w == -EAGAIN) {
                        snd_pcm_wait(pcm, 50);
                    } else if (w < 0) {
                        ok = snd_pcm_recover(pcm, int(w), 1) == 0;
                    } else {
                        off += std::size_t(w) * frame_bytes;
                        frames_done += w;
                        position_ms_ = long(frames_done * 1000 / dec.rate);
                    }
                }
                if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
            }
            // Let the queued samples play out.
            snd_pcm_sframes_t delay = 0;
            while (ok && !stop_ && snd_pcm_delay(pcm, &delay) == 0 && delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            snd_pcm_drop(pcm);
        }
        snd_pcm_close(pcm);
        playing_ = false;
    }

    std::string path_;
    long length_ms_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, playing_{false};
    std::atomic<long> position_ms_{0};
};

// Open devices by folded alias. Stopping every device at exit joins its thread.
struct Registry {
    std::mutex mutex;
    std::map<Text, std::shared_ptr<Device>> devices;
    ~Registry() {
        std::lock_guard lock(mutex);
        devices.clear();
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

std::shared_ptr<Device> find_device(const Text& alias) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.devices.find(ascii_lower(alias));
    return it == r.devices.end() ? nullptr : it->second;
}

unsigned cmd_open(const std::vector<Text>& w) {
    if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
    Text file = w[1], alias = w[1];
    for (std::size_t i = 2; i < w.size(); ++i) {
        Text k = ascii_lower(w[i]);
        if ((k == "type" || k == "alias") && i + 1 < w.size()) {
            if (k == "alias") alias = w[i + 1];
            ++i;
        } else if (k != "wait" && k != "notify" && k != "shareable") {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    if (!files::file_exists(file)) return MCIERR_FILE_NOT_FOUND;
    std::string native = files::to_native(file);
    long length_ms = 0;
    {
        Mpg123Handle probe(native);
        if (!probe) return MCIERR_INVALID_FILE;
        mpg123_scan(probe.h);
        off_t samples = mpg123_length(probe.h);
        if (samples <= 0) return MCIERR_INVALID_FILE;
        length_ms = long(samples * 1000 / probe.rate);
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Text key = ascii_lower(alias);
    if (r.devices.count(key)) return MCIERR_DUPLICATE_ALIAS;
    r.devices[key] = std::make_shared<Device>(native, length_ms);
    return 0;
}

unsigned cmd_close(const std::vector<Text>& w) {
    if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
    std::vector<std::shared_ptr<Device>> closing;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        Text key = ascii_lower(w[1]);
        if (key == "all") {
            for (auto& [k, d] : r.devices)
                closing.push_back(d);
            r.devices.clear();
        } else {
            auto it = r.devices.find(key);
            if (it == r.devices.end()) return MCIERR_INVALID_DEVICE_NAME;
            closing.push_back(it->second);
            r.devices.erase(it);
        }
    }
    for (auto& d : closing)
        d->stop();
    return 0;
}

unsigned cmd_status(const std::vector<Text>& w, Text* ret, unsigned ret_size) {
    if (w.size() < 3) return MCIERR_MISSING_PARAMETER;
    auto d = find_device(w[1]);
    if (!d) return MCIERR_INVALID_DEVICE_NAME;
    Text item = ascii_lower(w[2]), value;
    if (item == "mode")
        value = d->playing() ? "playing" : "stopped";
    else if (item == "length")
        value = std::to_string(d->length_ms());
    else if (item == "position")
        value = std::to_string(d->playing() ? d->position_ms() : 0);
    else
        return MCIERR_UNRECOGNIZED_KEYWORD;
    if (ret && ret_size > 0) *ret = value.substr(0, ret_size - 1);
    return 0;
}

} // namespace

unsigned mciSendStringA(const Text& command, Text* ret, unsigned ret_size, std::intptr_t) {
    std::vector<Text> w = split_words(command);
    if (w.empty()) return MCIERR_MISSING_COMMAND_STRING;
    Text verb = ascii_lower(w[0]);
    if (verb == "open") return cmd_open(w);
    if (verb == "close") return cmd_close(w);
    if (verb == "status") return cmd_status(w, ret, ret_size);
    if (verb == "play" || verb == "stop") {
        if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
        auto d = find_device(w[1]);
        if (!d) return MCIERR_INVALID_DEVICE_NAME;
        bool wait = false;
        for (std::size_t i = 2; i < w.size(); ++i) {
            Text k = ascii_lower(w[i]);
            if (k == "wait")
                wait = true;
            else if (k != "notify")
                return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        if (verb == "stop") {
            d->stop();
            return 0;
        }
        return d->play(wait);
    }
    return MCIERR_UNRECOGNIZED_COMMAND;
}

} // namespace mci
