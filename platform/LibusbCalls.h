#pragma once
// What the bridge's libusb backend asks of libusb: the devices present and
// their descriptors, opening one and claiming its interface, a reset, bulk
// transfers and hot-plug events. libusb's own functions in the programs; a
// stand-in in the tests, where no bridge is attached (two programs whose
// claims of the one bridge exclude each other, the resets each made).
// Each call has the arguments and result of the libusb function of its name.

#include <libusb.h>
#include <sys/types.h>

#include <cstdint>

namespace platform {

class LibusbCalls {
public:
    virtual ~LibusbCalls() = default;

    virtual int Init(libusb_context** context) = 0;
    virtual void Exit(libusb_context* context) = 0;
    virtual ssize_t GetDeviceList(libusb_context* context, libusb_device*** list) = 0;
    virtual void FreeDeviceList(libusb_device** list, int unrefDevices) = 0;
    virtual int GetDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) = 0;
    virtual int Open(libusb_device* device, libusb_device_handle** handle) = 0;
    virtual void Close(libusb_device_handle* handle) = 0;
    virtual libusb_device* GetDevice(libusb_device_handle* handle) = 0;
    virtual int SetAutoDetachKernelDriver(libusb_device_handle* handle, int enable) = 0;
    virtual int KernelDriverActive(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int DetachKernelDriver(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int ClaimInterface(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int ReleaseInterface(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int ResetDevice(libusb_device_handle* handle) = 0;
    virtual int GetActiveConfigDescriptor(libusb_device* device, libusb_config_descriptor** config) = 0;
    virtual void FreeConfigDescriptor(libusb_config_descriptor* config) = 0;
    virtual int BulkTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                             int* transferred, unsigned int timeoutMs) = 0;
    virtual int HasCapability(uint32_t capability) = 0;
    virtual int HotplugRegisterCallback(libusb_context* context, int events, int flags, int vendorId, int productId,
                                        int deviceClass, libusb_hotplug_callback_fn callback, void* userData,
                                        libusb_hotplug_callback_handle* handle) = 0;
    virtual void HotplugDeregisterCallback(libusb_context* context, libusb_hotplug_callback_handle handle) = 0;
    virtual int HandleEventsTimeoutCompleted(libusb_context* context, timeval* timeout, int* completed) = 0;
};

// libusb's own functions.
LibusbCalls& SystemLibusbCalls();

}  // namespace platform
