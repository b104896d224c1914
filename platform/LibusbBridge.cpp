#include "platform/LibusbBridge.h"

#include <libusb.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/AsciiText.h"

namespace platform {

namespace {

constexpr unsigned kTransferTimeoutMs = 1000;
constexpr long kEventPollUs = 200'000;
constexpr int kBridgeInterface = 0;

// The libusb session, shared by the library object and its device objects so
// that it ends only after the last of them.
class LibusbSession {
public:
    explicit LibusbSession(libusb_context* context) : context_(context) {}
    ~LibusbSession() { libusb_exit(context_); }
    LibusbSession(const LibusbSession&) = delete;
    LibusbSession& operator=(const LibusbSession&) = delete;

    libusb_context* Context() const { return context_; }

private:
    libusb_context* context_;
};

// Calls visit(device) for each present device with the bridge's ids, in the
// system's order, until it returns false.
void ForEachBridge(libusb_context* context, uint16_t vendorId, uint16_t productId,
                   const std::function<bool(libusb_device*)>& visit) {
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    if (count < 0) return;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != LIBUSB_SUCCESS) continue;
        if (descriptor.idVendor != vendorId || descriptor.idProduct != productId) continue;
        if (!visit(list[i])) break;
    }
    libusb_free_device_list(list, 1);
}

// "04b4:8613", as hardware.ini names the bridge.
std::string BridgeIdText(uint16_t vendorId, uint16_t productId) {
    return HexText(vendorId, 4, HexCase::Lower) + ":" + HexText(productId, 4, HexCase::Lower);
}

// Opens the index-th bridge (no interface claimed); null when there is none
// or it cannot be opened, and then `error` (when given) says which.
libusb_device_handle* OpenBridgeHandle(libusb_context* context, uint16_t vendorId, uint16_t productId, int index,
                                       std::string* error = nullptr) {
    libusb_device_handle* handle = nullptr;
    int k = 0;
    int result = LIBUSB_ERROR_NO_DEVICE;
    ForEachBridge(context, vendorId, productId, [&](libusb_device* device) {
        if (k++ != index) return true;
        result = libusb_open(device, &handle);
        if (result != LIBUSB_SUCCESS) handle = nullptr;
        return false;
    });
    if (handle == nullptr && error != nullptr) {
        const std::string id = BridgeIdText(vendorId, productId);
        *error = result == LIBUSB_ERROR_NO_DEVICE ? "No USB device " + id + " is connected"
                                                  : "Cannot open the USB device " + id + ": " + libusb_strerror(result);
    }
    return handle;
}

class LibusbBridgeDevice final : public UsbBridgeDevice {
public:
    LibusbBridgeDevice(std::shared_ptr<LibusbSession> session, uint16_t vendorId, uint16_t productId)
        : session_(std::move(session)), vendorId_(vendorId), productId_(productId) {
        Open(0);
    }
    ~LibusbBridgeDevice() override { Close(); }

    int DeviceCount() override {
        int count = 0;
        ForEachBridge(session_->Context(), vendorId_, productId_, [&](libusb_device*) {
            ++count;
            return true;
        });
        return count;
    }

    bool Open(int index) override {
        Close();
        libusb_device_handle* handle = OpenBridgeHandle(session_->Context(), vendorId_, productId_, index, &error_);
        if (!handle) return false;
        // Prefer automatic detach (the kernel driver comes back on release);
        // where that is not offered, detach by hand.
        if (libusb_set_auto_detach_kernel_driver(handle, 1) != LIBUSB_SUCCESS &&
            libusb_kernel_driver_active(handle, kBridgeInterface) == 1)
            libusb_detach_kernel_driver(handle, kBridgeInterface);
        if (const int claimed = libusb_claim_interface(handle, kBridgeInterface); claimed != LIBUSB_SUCCESS) {
            error_ = "Cannot claim the USB device " + BridgeIdText(vendorId_, productId_) + ": " +
                     libusb_strerror(claimed);
            libusb_close(handle);
            return false;
        }
        error_.clear();
        handle_ = handle;
        ReadEndpoints();
        return true;
    }

    void Reset() override {
        if (handle_) {
            // A device that comes back as a new one leaves the handle useless.
            if (libusb_reset_device(handle_) == LIBUSB_ERROR_NOT_FOUND) Close();
            return;
        }
        // Not open (typically because opening failed): reach the first
        // bridge just for the reset.
        libusb_device_handle* handle = OpenBridgeHandle(session_->Context(), vendorId_, productId_, 0);
        if (!handle) return;
        libusb_reset_device(handle);
        libusb_close(handle);
    }

    bool IsOpen() override { return handle_ != nullptr; }
    std::string OpenError() override { return handle_ != nullptr ? std::string() : error_; }

    int EndpointCount() override { return static_cast<int>(endpoints_.size()); }

    UsbEndpointInfo Endpoint(int index) override {
        if (index < 0 || index >= static_cast<int>(endpoints_.size())) return {};
        return endpoints_[index];
    }

    void SetBulkIn(uint8_t address) override { in_ = address; }
    void SetBulkOut(uint8_t address) override { out_ = address; }

    void Transfer(bool in, uint8_t* buffer, long& length) override {
        if (!handle_ || length <= 0) {
            length = 0;
            return;
        }
        const int wanted = length > INT_MAX ? INT_MAX : static_cast<int>(length);
        int moved = 0;
        // On a time-out or error, moved still counts what did get through.
        libusb_bulk_transfer(handle_, in ? in_ : out_, buffer, wanted, &moved, kTransferTimeoutMs);
        length = moved;
    }

private:
    void Close() {
        endpoints_.clear();
        if (!handle_) return;
        libusb_release_interface(handle_, kBridgeInterface);
        libusb_close(handle_);
        handle_ = nullptr;
    }

    // Endpoint 0 is the control endpoint, listed first so that indexes count
    // it as the program expects; then interface 0's first alternate setting.
    void ReadEndpoints() {
        endpoints_.assign(1, UsbEndpointInfo{0x00, 0x00});
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(libusb_get_device(handle_), &config) != LIBUSB_SUCCESS) return;
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface& interface = config->interface[i];
            if (interface.num_altsetting < 1) continue;
            const libusb_interface_descriptor& setting = interface.altsetting[0];
            if (setting.bInterfaceNumber != kBridgeInterface) continue;
            for (int e = 0; e < setting.bNumEndpoints; ++e)
                endpoints_.push_back({setting.endpoint[e].bEndpointAddress, setting.endpoint[e].bmAttributes});
            break;
        }
        libusb_free_config_descriptor(config);
    }

    std::shared_ptr<LibusbSession> session_;
    uint16_t vendorId_;
    uint16_t productId_;
    libusb_device_handle* handle_ = nullptr;
    std::string error_;  // why the last open failed
    std::vector<UsbEndpointInfo> endpoints_;
    uint8_t in_ = 0;
    uint8_t out_ = 0;
};

class LibusbBridgeLibrary final : public UsbBridgeLibrary {
public:
    LibusbBridgeLibrary(std::shared_ptr<LibusbSession> session, uint16_t vendorId, uint16_t productId)
        : session_(std::move(session)), vendorId_(vendorId), productId_(productId) {
        if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) return;
        const int events = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
        if (libusb_hotplug_register_callback(session_->Context(), static_cast<libusb_hotplug_event>(events),
                                             static_cast<libusb_hotplug_flag>(0), vendorId_, productId_,
                                             LIBUSB_HOTPLUG_MATCH_ANY, &LibusbBridgeLibrary::OnHotplug, this,
                                             &hotplug_) != LIBUSB_SUCCESS)
            return;
        hotplugRegistered_ = true;
        events_ = std::thread([this] { EventLoop(); });
    }

    ~LibusbBridgeLibrary() override {
        stop_ = true;
        // Deregistering also wakes the event loop; its time-out bounds the wait.
        if (hotplugRegistered_) libusb_hotplug_deregister_callback(session_->Context(), hotplug_);
        if (events_.joinable()) events_.join();
    }

    std::unique_ptr<UsbBridgeDevice> CreateDevice() override {
        return std::make_unique<LibusbBridgeDevice>(session_, vendorId_, productId_);
    }

    void SetDeviceChangeHandler(std::function<void()> handler) override {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

private:
    // Runs inside libusb's event handling, where opening devices is not
    // safe: it only notes the change for the event loop.
    static int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device*, libusb_hotplug_event, void* self) {
        static_cast<LibusbBridgeLibrary*>(self)->changed_ = true;
        return 0;
    }

    void EventLoop() {
        while (!stop_) {
            timeval timeout{0, kEventPollUs};
            const int result = libusb_handle_events_timeout_completed(session_->Context(), &timeout, nullptr);
            // A failing event source must not turn the loop into a busy spin.
            if (result < 0 && result != LIBUSB_ERROR_INTERRUPTED && result != LIBUSB_ERROR_TIMEOUT)
                std::this_thread::sleep_for(std::chrono::microseconds(kEventPollUs));
            if (!changed_.exchange(false)) continue;
            std::function<void()> handler;
            {
                std::lock_guard lock(mutex_);
                handler = handler_;
            }
            if (handler) handler();
        }
    }

    std::shared_ptr<LibusbSession> session_;
    uint16_t vendorId_;
    uint16_t productId_;
    libusb_hotplug_callback_handle hotplug_{};
    bool hotplugRegistered_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> changed_{false};
    std::mutex mutex_;
    std::function<void()> handler_;
    std::thread events_;
};

}  // namespace

std::unique_ptr<UsbBridgeLibrary> OpenLibusbBridgeLibrary(uint16_t vendorId, uint16_t productId,
                                                          std::string* error) {
    libusb_context* context = nullptr;
    const int result = libusb_init(&context);
    if (result != LIBUSB_SUCCESS) {
        if (error) *error = std::string("USB access could not be started: ") + libusb_strerror(result);
        return nullptr;
    }
    return std::make_unique<LibusbBridgeLibrary>(std::make_shared<LibusbSession>(context), vendorId, productId);
}

}  // namespace platform
