#pragma once
// libusb with one USB bridge on the bus and no hardware, for the bridge's
// libusb backend (platform/LibusbBridge) in the tests. Each libusb context
// made is a program (every process has its own), numbered from 0 in the
// order they are made.
//
// The bridge's interface is claimed by one handle at a time, as the
// kernel's usbfs does it between processes: another handle's claim gets
// LIBUSB_ERROR_BUSY. A reset makes the bridge come back as a new device, as
// a real one does: every other handle loses its claim and its transfers
// fail (LIBUSB_ERROR_NO_DEVICE), so whatever it was doing on the bridge
// stops part-way. The claiming handle's bulk transfers reach the bridge's
// far end: a device object of the library attached (the simulated board's
// bridge), one per claim. No hot-plug events. One thread only; an action
// run before a transfer or after a refused claim may call back in.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/LibusbCalls.h"
#include "platform/UsbBridge.h"

namespace testing_support {

class LibusbStandIn final : public platform::LibusbCalls {
public:
    LibusbStandIn(uint16_t vendorId, uint16_t productId);
    ~LibusbStandIn() override;
    LibusbStandIn(const LibusbStandIn&) = delete;
    LibusbStandIn& operator=(const LibusbStandIn&) = delete;

    // The bridge's far end; until one is attached, transfers move nothing.
    void Attach(platform::UsbBridgeLibrary& farEnd);

    // A kernel driver bound to the interface that cannot be detached: every
    // claim is refused as busy, and libusb says a driver is active.
    void SetKernelDriverBound(bool bound);
    // Every claim refused with this libusb error (0: none refused).
    void SetClaimError(int error);

    struct Program {
        int resets = 0;            // libusb_reset_device calls
        int claimsRefused = 0;     // claims that got LIBUSB_ERROR_BUSY
        int bulkTransfers = 0;     // libusb_bulk_transfer calls
    };
    // What program k did (k-th context made).
    Program ProgramRecord(int k) const;
    // Runs action once, just before the nth bulk transfer program k makes
    // from now on (1: its next one).
    void BeforeBulkTransfer(int k, int nth, std::function<void()> action);
    // Runs action once, just after the nth claim of program k refused as
    // busy from now on (the holder letting go then, in the middle of what
    // k is doing).
    void AfterRefusedClaim(int k, int nth, std::function<void()> action);

    int Init(libusb_context** context) override;
    void Exit(libusb_context* context) override;
    ssize_t GetDeviceList(libusb_context* context, libusb_device*** list) override;
    void FreeDeviceList(libusb_device** list, int unrefDevices) override;
    int GetDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) override;
    int Open(libusb_device* device, libusb_device_handle** handle) override;
    void Close(libusb_device_handle* handle) override;
    libusb_device* GetDevice(libusb_device_handle* handle) override;
    int SetAutoDetachKernelDriver(libusb_device_handle* handle, int enable) override;
    int KernelDriverActive(libusb_device_handle* handle, int interfaceNumber) override;
    int DetachKernelDriver(libusb_device_handle* handle, int interfaceNumber) override;
    int ClaimInterface(libusb_device_handle* handle, int interfaceNumber) override;
    int ReleaseInterface(libusb_device_handle* handle, int interfaceNumber) override;
    int ResetDevice(libusb_device_handle* handle) override;
    int GetActiveConfigDescriptor(libusb_device* device, libusb_config_descriptor** config) override;
    void FreeConfigDescriptor(libusb_config_descriptor* config) override;
    int BulkTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                     int* transferred, unsigned int timeoutMs) override;
    int HasCapability(uint32_t capability) override;
    int HotplugRegisterCallback(libusb_context* context, int events, int flags, int vendorId, int productId,
                                int deviceClass, libusb_hotplug_callback_fn callback, void* userData,
                                libusb_hotplug_callback_handle* handle) override;
    void HotplugDeregisterCallback(libusb_context* context, libusb_hotplug_callback_handle handle) override;
    int HandleEventsTimeoutCompleted(libusb_context* context, timeval* timeout, int* completed) override;

private:
    struct Context;
    struct Handle;
    struct Hook {
        int program;
        int eventsLeft;  // this many more of program's events, the hook's last
        std::function<void()> action;
    };

    Context& ContextOf(libusb_device* device);
    Handle& HandleOf(libusb_device_handle* handle);
    bool Stale(const Handle& handle) const;
    // Counts one event of program down on its hooks and runs (and drops)
    // the first whose count it ends.
    static void RunHook(std::vector<Hook>& hooks, int program);

    uint16_t vendorId_;
    uint16_t productId_;
    platform::UsbBridgeLibrary* farEnd_ = nullptr;
    bool kernelDriverBound_ = false;
    int claimError_ = 0;
    // The device's generation: a reset starts a new one.
    uint64_t generation_ = 1;
    Handle* claimer_ = nullptr;
    std::vector<std::unique_ptr<Context>> contexts_;
    std::vector<Program> programs_;
    std::vector<Hook> hooks_;
    std::vector<Hook> refusedClaimHooks_;
    // The interface's endpoints: bulk IN 0x81, bulk OUT 0x02, interrupt IN 0x83.
    std::vector<libusb_endpoint_descriptor> endpoints_;
    libusb_interface_descriptor setting_{};
    libusb_interface interface_{};
    libusb_config_descriptor config_{};
};

}  // namespace testing_support
