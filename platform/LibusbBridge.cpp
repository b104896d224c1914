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
#include "platform/HardwareSettings.h"
#include "platform/LibusbCalls.h"

namespace platform {

namespace {

constexpr unsigned kTransferTimeoutMs = 1000;
constexpr long kEventPollUs = 200'000;
constexpr int kBridgeInterface = 0;

// The libusb session, shared by the library object and its device objects so
// that it ends only after the last of them.
class LibusbSession {
public:
    LibusbSession(LibusbCalls& calls, libusb_context* context) : calls_(calls), context_(context) {}
    ~LibusbSession() { calls_.Exit(context_); }
    LibusbSession(const LibusbSession&) = delete;
    LibusbSession& operator=(const LibusbSession&) = delete;

    LibusbCalls& Calls() const { return calls_; }
    libusb_context* Context() const { return context_; }

private:
    LibusbCalls& calls_;
    libusb_context* context_;
};

// Calls visit(device) for each present device with the bridge's ids, in the
// system's order, until it returns false.
void ForEachBridge(const LibusbSession& session, uint16_t vendorId, uint16_t productId,
                   const std::function<bool(libusb_device*)>& visit) {
    LibusbCalls& calls = session.Calls();
    libusb_device** list = nullptr;
    const ssize_t count = calls.GetDeviceList(session.Context(), &list);
    if (count < 0) return;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (calls.GetDeviceDescriptor(list[i], &descriptor) != LIBUSB_SUCCESS) continue;
        if (descriptor.idVendor != vendorId || descriptor.idProduct != productId) continue;
        if (!visit(list[i])) break;
    }
    calls.FreeDeviceList(list, 1);
}

// "04b4:8613", as hardware.ini names the bridge.
std::string BridgeIdText(uint16_t vendorId, uint16_t productId) {
    return HexText(vendorId, 4, HexCase::Lower) + ":" + HexText(productId, 4, HexCase::Lower);
}

// Opens the index-th bridge (no interface claimed); null when there is none
// or it cannot be opened, and then `error` (when given) says which.
libusb_device_handle* OpenBridgeHandle(const LibusbSession& session, uint16_t vendorId, uint16_t productId,
                                       int index, std::string* error = nullptr) {
    libusb_device_handle* handle = nullptr;
    int k = 0;
    int result = LIBUSB_ERROR_NO_DEVICE;
    ForEachBridge(session, vendorId, productId, [&](libusb_device* device) {
        if (k++ != index) return true;
        result = session.Calls().Open(device, &handle);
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

// Claims the bridge's interface on handle, a kernel driver bound to it
// detached for the time being (automatically where offered: it comes back
// on release). Claiming sends nothing to the device.
int ClaimBridgeInterface(LibusbCalls& calls, libusb_device_handle* handle) {
    if (calls.SetAutoDetachKernelDriver(handle, 1) != LIBUSB_SUCCESS &&
        calls.KernelDriverActive(handle, kBridgeInterface) == 1)
        calls.DetachKernelDriver(handle, kBridgeInterface);
    return calls.ClaimInterface(handle, kBridgeInterface);
}

// A claim refused as busy with no kernel driver left on the interface: a
// program holds it through usbfs (another one, or another handle of this).
bool HeldByAProgram(LibusbCalls& calls, libusb_device_handle* handle, int claimed) {
    return claimed == LIBUSB_ERROR_BUSY && calls.KernelDriverActive(handle, kBridgeInterface) != 1;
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
        ForEachBridge(*session_, vendorId_, productId_, [&](libusb_device*) {
            ++count;
            return true;
        });
        return count;
    }

    bool Open(int index) override {
        Close();
        inUse_ = false;
        libusb_device_handle* handle = OpenBridgeHandle(*session_, vendorId_, productId_, index, &error_);
        if (!handle) return false;
        if (const int claimed = ClaimBridgeInterface(Calls(), handle); claimed != LIBUSB_SUCCESS) {
            TellRefusedClaim(handle, claimed);
            Calls().Close(handle);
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
            if (Calls().ResetDevice(handle_) == LIBUSB_ERROR_NOT_FOUND) Close();
            return;
        }
        // Not open (typically because opening failed): reach the first
        // bridge just for the reset, claimed first, so that a bridge another
        // program holds is left alone: a reset would abort what it is doing
        // there (an EEPROM write, an ISP run).
        libusb_device_handle* handle = OpenBridgeHandle(*session_, vendorId_, productId_, 0);
        if (!handle) return;
        const int claimed = ClaimBridgeInterface(Calls(), handle);
        if (HeldByAProgram(Calls(), handle, claimed)) {
            TellRefusedClaim(handle, claimed);
        } else {
            Calls().ResetDevice(handle);
            if (claimed == LIBUSB_SUCCESS) Calls().ReleaseInterface(handle, kBridgeInterface);
        }
        Calls().Close(handle);
    }

    bool IsOpen() override { return handle_ != nullptr; }
    std::string OpenError() override { return handle_ != nullptr ? std::string() : error_; }
    bool InUse() override { return handle_ == nullptr && inUse_; }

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
        Calls().BulkTransfer(handle_, in ? in_ : out_, buffer, wanted, &moved, kTransferTimeoutMs);
        length = moved;
    }

private:
    LibusbCalls& Calls() const { return session_->Calls(); }

    void Close() {
        endpoints_.clear();
        if (!handle_) return;
        Calls().ReleaseInterface(handle_, kBridgeInterface);
        Calls().Close(handle_);
        handle_ = nullptr;
    }

    // Why the claim on handle was refused; a program holding the bridge is
    // told as such, with nothing of drivers or access.
    void TellRefusedClaim(libusb_device_handle* handle, int claimed) {
        const std::string id = BridgeIdText(vendorId_, productId_);
        inUse_ = HeldByAProgram(Calls(), handle, claimed);
        error_ = inUse_ ? UsbBridgeInUse(id) : "Cannot claim the USB device " + id + ": " + libusb_strerror(claimed);
    }

    // Endpoint 0 is the control endpoint, listed first so that indexes count
    // it as the program expects; then interface 0's first alternate setting.
    void ReadEndpoints() {
        endpoints_.assign(1, UsbEndpointInfo{0x00, 0x00});
        libusb_config_descriptor* config = nullptr;
        if (Calls().GetActiveConfigDescriptor(Calls().GetDevice(handle_), &config) != LIBUSB_SUCCESS) return;
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface& interface = config->interface[i];
            if (interface.num_altsetting < 1) continue;
            const libusb_interface_descriptor& setting = interface.altsetting[0];
            if (setting.bInterfaceNumber != kBridgeInterface) continue;
            for (int e = 0; e < setting.bNumEndpoints; ++e)
                endpoints_.push_back({setting.endpoint[e].bEndpointAddress, setting.endpoint[e].bmAttributes});
            break;
        }
        Calls().FreeConfigDescriptor(config);
    }

    std::shared_ptr<LibusbSession> session_;
    uint16_t vendorId_;
    uint16_t productId_;
    libusb_device_handle* handle_ = nullptr;
    std::string error_;  // why the last open failed
    bool inUse_ = false;  // the last open or reset found another program's claim
    std::vector<UsbEndpointInfo> endpoints_;
    uint8_t in_ = 0;
    uint8_t out_ = 0;
};

class LibusbBridgeLibrary final : public UsbBridgeLibrary {
public:
    LibusbBridgeLibrary(std::shared_ptr<LibusbSession> session, uint16_t vendorId, uint16_t productId)
        : session_(std::move(session)), vendorId_(vendorId), productId_(productId) {
        LibusbCalls& calls = session_->Calls();
        if (!calls.HasCapability(LIBUSB_CAP_HAS_HOTPLUG)) return;
        const int events = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
        if (calls.HotplugRegisterCallback(session_->Context(), events, 0, vendorId_, productId_,
                                          LIBUSB_HOTPLUG_MATCH_ANY, &LibusbBridgeLibrary::OnHotplug, this,
                                          &hotplug_) != LIBUSB_SUCCESS)
            return;
        hotplugRegistered_ = true;
        events_ = std::thread([this] { EventLoop(); });
    }

    ~LibusbBridgeLibrary() override {
        stop_ = true;
        // Deregistering also wakes the event loop; its time-out bounds the wait.
        if (hotplugRegistered_) session_->Calls().HotplugDeregisterCallback(session_->Context(), hotplug_);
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
            const int result = session_->Calls().HandleEventsTimeoutCompleted(session_->Context(), &timeout, nullptr);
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

std::unique_ptr<UsbBridgeLibrary> OpenLibusbBridgeLibrary(uint16_t vendorId, uint16_t productId, std::string* error,
                                                          LibusbCalls& calls) {
    libusb_context* context = nullptr;
    const int result = calls.Init(&context);
    if (result != LIBUSB_SUCCESS) {
        if (error) *error = std::string("USB access could not be started: ") + libusb_strerror(result);
        return nullptr;
    }
    return std::make_unique<LibusbBridgeLibrary>(std::make_shared<LibusbSession>(calls, context), vendorId,
                                                 productId);
}

std::unique_ptr<UsbBridgeLibrary> OpenLibusbBridgeLibrary(uint16_t vendorId, uint16_t productId,
                                                          std::string* error) {
    return OpenLibusbBridgeLibrary(vendorId, productId, error, SystemLibusbCalls());
}

}  // namespace platform
