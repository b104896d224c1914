/*
 * Binds each LibusbCalls method to the libusb function of its name, passing the arguments through
 * and returning that function's result unchanged. SystemLibusbCalls hands out one instance that it
 * builds on its first call and keeps until the program ends, so every caller shares it and it
 * outlives any library and device objects made through it. The class holds no state of its own, so
 * sharing it carries nothing from one caller to the next; every effect lies in libusb's context
 * and handles.
 */
#include "platform/LibusbCalls.h"

namespace platform {

namespace {

// Final and inside an unnamed namespace: code outside this file reaches it only through the
// reference SystemLibusbCalls returns.
class LibusbSystemCalls final : public LibusbCalls {
public:
    int Init(libusb_context** context) override { return libusb_init(context); }
    void Exit(libusb_context* context) override { libusb_exit(context); }
    ssize_t GetDeviceList(libusb_context* context, libusb_device*** list) override {
        return libusb_get_device_list(context, list);
    }
    // A nonzero unrefDevices drops the list's reference on each device as the list is freed; zero
    // leaves the devices referenced for the caller.
    void FreeDeviceList(libusb_device** list, int unrefDevices) override {
        libusb_free_device_list(list, unrefDevices);
    }
    int GetDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) override {
        return libusb_get_device_descriptor(device, descriptor);
    }
    int Open(libusb_device* device, libusb_device_handle** handle) override { return libusb_open(device, handle); }
    void Close(libusb_device_handle* handle) override { libusb_close(handle); }
    libusb_device* GetDevice(libusb_device_handle* handle) override { return libusb_get_device(handle); }
    int SetAutoDetachKernelDriver(libusb_device_handle* handle, int enable) override {
        return libusb_set_auto_detach_kernel_driver(handle, enable);
    }
    int KernelDriverActive(libusb_device_handle* handle, int interfaceNumber) override {
        return libusb_kernel_driver_active(handle, interfaceNumber);
    }
    int DetachKernelDriver(libusb_device_handle* handle, int interfaceNumber) override {
        return libusb_detach_kernel_driver(handle, interfaceNumber);
    }
    int ClaimInterface(libusb_device_handle* handle, int interfaceNumber) override {
        return libusb_claim_interface(handle, interfaceNumber);
    }
    int ReleaseInterface(libusb_device_handle* handle, int interfaceNumber) override {
        return libusb_release_interface(handle, interfaceNumber);
    }
    int ResetDevice(libusb_device_handle* handle) override { return libusb_reset_device(handle); }
    int GetActiveConfigDescriptor(libusb_device* device, libusb_config_descriptor** config) override {
        return libusb_get_active_config_descriptor(device, config);
    }
    void FreeConfigDescriptor(libusb_config_descriptor* config) override { libusb_free_config_descriptor(config); }
    int BulkTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                     int* transferred, unsigned int timeoutMs) override {
        return libusb_bulk_transfer(handle, endpoint, data, length, transferred, timeoutMs);
    }
    int HasCapability(uint32_t capability) override { return libusb_has_capability(capability); }
    int HotplugRegisterCallback(libusb_context* context, int events, int flags, int vendorId, int productId,
                                int deviceClass, libusb_hotplug_callback_fn callback, void* userData,
                                libusb_hotplug_callback_handle* handle) override {
        // The interface carries events and flags as plain ints, but libusb's function takes its
        // own enum types, so they are cast back here without changing their values.
        return libusb_hotplug_register_callback(context, static_cast<libusb_hotplug_event>(events),
                                                static_cast<libusb_hotplug_flag>(flags), vendorId, productId,
                                                deviceClass, callback, userData, handle);
    }
    void HotplugDeregisterCallback(libusb_context* context, libusb_hotplug_callback_handle handle) override {
        libusb_hotplug_deregister_callback(context, handle);
    }
    int HandleEventsTimeoutCompleted(libusb_context* context, timeval* timeout, int* completed) override {
        return libusb_handle_events_timeout_completed(context, timeout, completed);
    }
};

}  // namespace

LibusbCalls& SystemLibusbCalls() {
    // A function-local static is constructed once, thread-safely, on the first call, and destroyed
    // at program exit.
    static LibusbSystemCalls calls;
    return calls;
}

}  // namespace platform
