/*
 * Fakes the libusb calls for one bridge per context, with no hardware behind them. Each device is
 * the address of a char inside its Context, and each opened handle is a heap Handle cast to
 * libusb_device_handle. A single claimer_ pointer decides which handle owns interface 0.
 * generation_ marks which handles outlived the last reset; stale ones get LIBUSB_ERROR_NO_DEVICE.
 * Only the claimer's bulk transfers reach a far-end device object, made when it claims and dropped
 * when it releases. Per-program counters and countdown hooks let a test act in the middle of a
 * run.
 */
#include "tests/support/LibusbStandIn.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace testing_support {

namespace {

// BulkTransfer tests this bit of the endpoint address to pick a direction: 0x81 has it, so it is
// IN; 0x02 lacks it, so it is OUT.
constexpr uint8_t kInBit = 0x80;

// Only the address and attributes vary; every endpoint reports a 512-byte maximum packet.
libusb_endpoint_descriptor Endpoint(uint8_t address, uint8_t attributes) {
    libusb_endpoint_descriptor endpoint{};
    endpoint.bLength = LIBUSB_DT_ENDPOINT_SIZE;
    endpoint.bDescriptorType = LIBUSB_DT_ENDPOINT;
    endpoint.bEndpointAddress = address;
    endpoint.bmAttributes = attributes;
    endpoint.wMaxPacketSize = 512;
    return endpoint;
}

}  // namespace

// A program's libusb context; its list holds its own object of the bridge.
struct LibusbStandIn::Context {
    // Index of this context's record in programs_. Init sets it to programs_.size() before
    // appending, so the first context is program 0.
    int program = 0;
    // The bridge as this context lists it (its address is the device).
    char device = 0;
};

// The libusb_device_handle a caller holds is this object's address. generation is the device
// generation when the handle was opened, or when it last reset the device.
struct LibusbStandIn::Handle {
    Context* context = nullptr;
    uint64_t generation = 0;
    // The far end's device object while this handle holds the claim.
    std::unique_ptr<platform::UsbBridgeDevice> farEnd;
};

// The descriptors point into members: setting_.endpoint into endpoints_' buffer, interface_ to
// setting_, config_ to interface_. For that reason endpoints_ must never be resized, and the
// object is neither copied nor assigned.
LibusbStandIn::LibusbStandIn(uint16_t vendorId, uint16_t productId)
    : vendorId_(vendorId),
      productId_(productId),
      endpoints_{Endpoint(0x81, LIBUSB_TRANSFER_TYPE_BULK), Endpoint(0x02, LIBUSB_TRANSFER_TYPE_BULK),
                 Endpoint(0x83, LIBUSB_TRANSFER_TYPE_INTERRUPT)} {
    setting_.bLength = LIBUSB_DT_INTERFACE_SIZE;
    setting_.bDescriptorType = LIBUSB_DT_INTERFACE;
    setting_.bInterfaceNumber = 0;
    // Three endpoints, so 3.
    setting_.bNumEndpoints = static_cast<uint8_t>(endpoints_.size());
    setting_.endpoint = endpoints_.data();
    interface_.altsetting = &setting_;
    interface_.num_altsetting = 1;
    config_.bLength = LIBUSB_DT_CONFIG_SIZE;
    config_.bDescriptorType = LIBUSB_DT_CONFIG;
    config_.bNumInterfaces = 1;
    config_.bConfigurationValue = 1;
    config_.interface = &interface_;
}

LibusbStandIn::~LibusbStandIn() = default;

// Only a pointer is kept, so the library must stay alive while claims can call CreateDevice on it.
void LibusbStandIn::Attach(platform::UsbBridgeLibrary& farEnd) { farEnd_ = &farEnd; }

void LibusbStandIn::SetKernelDriverBound(bool bound) { kernelDriverBound_ = bound; }

void LibusbStandIn::SetClaimError(int error) { claimError_ = error; }

// An index out of range gives an all-zero record, as if that program did nothing.
LibusbStandIn::Program LibusbStandIn::ProgramRecord(int k) const {
    return k >= 0 && k < static_cast<int>(programs_.size()) ? programs_[k] : Program{};
}

// The count starts now: each of program k's transfers lowers it by one, so nth = 3 runs the action
// just before the third transfer.
void LibusbStandIn::BeforeBulkTransfer(int k, int nth, std::function<void()> action) {
    hooks_.push_back({k, nth, std::move(action)});
}

void LibusbStandIn::AfterRefusedClaim(int k, int nth, std::function<void()> action) {
    refusedClaimHooks_.push_back({k, nth, std::move(action)});
}

// Searches every context for the one whose device char has this address; a pointer not handed out
// by GetDeviceList aborts.
LibusbStandIn::Context& LibusbStandIn::ContextOf(libusb_device* device) {
    for (const auto& context : contexts_)
        if (reinterpret_cast<libusb_device*>(&context->device) == device) return *context;
    std::abort();  // not a device this stand-in listed
}

// No check is made: the pointer must come from Open and must not have been closed yet.
LibusbStandIn::Handle& LibusbStandIn::HandleOf(libusb_device_handle* handle) {
    return *reinterpret_cast<Handle*>(handle);
}

// Hooks of the same program before the one that fires are counted down too. Those after it are not
// touched for this event. The action is moved out and erased before it runs, so it may add hooks
// or call back in without the loop's iterator being used again.
void LibusbStandIn::RunHook(std::vector<Hook>& hooks, int program) {
    for (auto hook = hooks.begin(); hook != hooks.end(); ++hook) {
        if (hook->program != program || --hook->eventsLeft > 0) continue;
        std::function<void()> action = std::move(hook->action);
        hooks.erase(hook);
        action();
        return;
    }
}

// Take handles A and B opened at generation 1: once A resets, generation_ is 2 and A is carried to
// 2, so only B is stale.
bool LibusbStandIn::Stale(const Handle& handle) const { return handle.generation != generation_; }

int LibusbStandIn::Init(libusb_context** context) {
    contexts_.push_back(std::make_unique<Context>());
    contexts_.back()->program = static_cast<int>(programs_.size());
    programs_.emplace_back();
    *context = reinterpret_cast<libusb_context*>(contexts_.back().get());
    return LIBUSB_SUCCESS;
}

void LibusbStandIn::Exit(libusb_context* /*context*/) {}

// The list always holds exactly one device, this context's own, and ends with a null entry as
// libusb's does; FreeDeviceList deletes it.
ssize_t LibusbStandIn::GetDeviceList(libusb_context* context, libusb_device*** list) {
    auto* listed = new libusb_device*[2];
    listed[0] = reinterpret_cast<libusb_device*>(&reinterpret_cast<Context*>(context)->device);
    listed[1] = nullptr;
    *list = listed;
    return 1;
}

void LibusbStandIn::FreeDeviceList(libusb_device** list, int /*unrefDevices*/) { delete[] list; }

int LibusbStandIn::GetDeviceDescriptor(libusb_device* /*device*/, libusb_device_descriptor* descriptor) {
    *descriptor = {};
    descriptor->bLength = LIBUSB_DT_DEVICE_SIZE;
    descriptor->bDescriptorType = LIBUSB_DT_DEVICE;
    descriptor->idVendor = vendorId_;
    descriptor->idProduct = productId_;
    descriptor->bNumConfigurations = 1;
    return LIBUSB_SUCCESS;
}

// The handle takes the current generation, so a handle opened after a reset is not stale. It lives
// until Close.
int LibusbStandIn::Open(libusb_device* device, libusb_device_handle** handle) {
    auto* opened = new Handle{&ContextOf(device), generation_, nullptr};
    *handle = reinterpret_cast<libusb_device_handle*>(opened);
    return LIBUSB_SUCCESS;
}

// Closing the claimer ends its claim; its far-end device is destroyed along with the Handle.
void LibusbStandIn::Close(libusb_device_handle* handle) {
    Handle* closed = &HandleOf(handle);
    if (claimer_ == closed) claimer_ = nullptr;
    delete closed;
}

libusb_device* LibusbStandIn::GetDevice(libusb_device_handle* handle) {
    return reinterpret_cast<libusb_device*>(&HandleOf(handle).context->device);
}

// With a bound driver, auto-detach is reported unsupported and DetachKernelDriver is refused
// access, so the driver stays. Without one, detaching finds nothing to detach.
int LibusbStandIn::SetAutoDetachKernelDriver(libusb_device_handle* /*handle*/, int /*enable*/) {
    return kernelDriverBound_ ? LIBUSB_ERROR_NOT_SUPPORTED : LIBUSB_SUCCESS;
}

int LibusbStandIn::KernelDriverActive(libusb_device_handle* /*handle*/, int /*interfaceNumber*/) {
    return kernelDriverBound_ ? 1 : 0;
}

int LibusbStandIn::DetachKernelDriver(libusb_device_handle* /*handle*/, int /*interfaceNumber*/) {
    return kernelDriverBound_ ? LIBUSB_ERROR_ACCESS : LIBUSB_ERROR_NOT_FOUND;
}

// The checks run in order: interface number, staleness, forced error, then busy. So a stale handle
// reports NO_DEVICE even when a claim error is set, and only BUSY refusals are counted or run
// hooks.
int LibusbStandIn::ClaimInterface(libusb_device_handle* handle, int interfaceNumber) {
    Handle& claiming = HandleOf(handle);
    if (interfaceNumber != 0) return LIBUSB_ERROR_NOT_FOUND;
    if (Stale(claiming)) return LIBUSB_ERROR_NO_DEVICE;
    if (claimError_ != 0) return claimError_;
    if (kernelDriverBound_ || (claimer_ != nullptr && claimer_ != &claiming)) {
        const int program = claiming.context->program;
        ++programs_[program].claimsRefused;
        RunHook(refusedClaimHooks_, program);
        return LIBUSB_ERROR_BUSY;
    }
    claimer_ = &claiming;
    // A handle that claims again keeps the far-end device it already has. With no library attached
    // none is made, and transfers then time out.
    if (farEnd_ != nullptr && !claiming.farEnd) claiming.farEnd = farEnd_->CreateDevice();
    return LIBUSB_SUCCESS;
}

// Only the current claimer can release. Its far-end device is destroyed, so the next claim gets a
// new one.
int LibusbStandIn::ReleaseInterface(libusb_device_handle* handle, int /*interfaceNumber*/) {
    Handle& releasing = HandleOf(handle);
    if (claimer_ != &releasing) return LIBUSB_ERROR_NOT_FOUND;
    claimer_ = nullptr;
    releasing.farEnd.reset();
    return LIBUSB_SUCCESS;
}

int LibusbStandIn::ResetDevice(libusb_device_handle* handle) {
    Handle& resetting = HandleOf(handle);
    // A reset is counted even when it fails on a stale handle; such a reset starts no new
    // generation.
    ++programs_[resetting.context->program].resets;
    if (Stale(resetting)) return LIBUSB_ERROR_NOT_FOUND;
    // The bridge comes back as a new device: the resetting handle is carried
    // over (libusb claims its interface again), every other one is lost.
    ++generation_;
    resetting.generation = generation_;
    // The claimer loses its claim and its far-end device only if it is not the resetting handle.
    // The resetting handle keeps both.
    if (claimer_ != nullptr && claimer_ != &resetting) {
        claimer_->farEnd.reset();
        claimer_ = nullptr;
    }
    return LIBUSB_SUCCESS;
}

int LibusbStandIn::GetActiveConfigDescriptor(libusb_device* /*device*/, libusb_config_descriptor** config) {
    *config = &config_;
    return LIBUSB_SUCCESS;
}

void LibusbStandIn::FreeConfigDescriptor(libusb_config_descriptor* /*config*/) {}

int LibusbStandIn::BulkTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                                int* transferred, unsigned int /*timeoutMs*/) {
    Handle& moving = HandleOf(handle);
    const int program = moving.context->program;
    // The count and the hook come before every check, so an action can, for example, reset the
    // device and make this very transfer fail as stale.
    ++programs_[program].bulkTransfers;
    RunHook(hooks_, program);
    *transferred = 0;
    if (Stale(moving)) return LIBUSB_ERROR_NO_DEVICE;
    if (claimer_ != &moving) return LIBUSB_ERROR_IO;
    if (!moving.farEnd) return LIBUSB_ERROR_TIMEOUT;
    // Transfer may change moved; whatever it leaves is reported as transferred. Anything short of
    // length is a timeout: with length 64 and 10 moved, transferred is 10 and the result is
    // LIBUSB_ERROR_TIMEOUT.
    long moved = length;
    const bool in = (endpoint & kInBit) != 0;
    if (in)
        moving.farEnd->SetBulkIn(endpoint);
    else
        moving.farEnd->SetBulkOut(endpoint);
    moving.farEnd->Transfer(in, data, moved);
    *transferred = static_cast<int>(moved);
    return moved == length ? LIBUSB_SUCCESS : LIBUSB_ERROR_TIMEOUT;
}

// No capability is offered, which fits hot-plug registration and event handling both reporting not
// supported.
int LibusbStandIn::HasCapability(uint32_t /*capability*/) { return 0; }

int LibusbStandIn::HotplugRegisterCallback(libusb_context* /*context*/, int /*events*/, int /*flags*/,
                                           int /*vendorId*/, int /*productId*/, int /*deviceClass*/,
                                           libusb_hotplug_callback_fn /*callback*/, void* /*userData*/,
                                           libusb_hotplug_callback_handle* /*handle*/) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

void LibusbStandIn::HotplugDeregisterCallback(libusb_context* /*context*/,
                                              libusb_hotplug_callback_handle /*handle*/) {}

int LibusbStandIn::HandleEventsTimeoutCompleted(libusb_context* /*context*/, timeval* /*timeout*/,
                                                int* /*completed*/) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

}  // namespace testing_support
