/*
 * Forwards each handle call to the board link it points at and adds nothing; a handle is one
 * pointer, so copies share one link.
 */
#include "device/BoardBus.h"

#include "device/BoardBusLink.h"

namespace vex {

// The link's own lock: holding it through any handle excludes device/ transfers on that link.
BusLock& BoardBus::BusMutex() const { return link_->BusMutex(); }

uint8_t BoardBus::ScalerType() const { return link_->ScalerType(); }

int32_t BoardBus::DeviceAddress() const { return link_->DeviceAddress(); }

int32_t BoardBus::DeviceEnd() const { return link_->DeviceEnd(); }

void BoardBus::SetDeviceAddress(uint8_t address) const { link_->SetDeviceAddress(address); }

void BoardBus::SetDeviceEnd(uint8_t end) const { link_->SetDeviceEnd(end); }

bool BoardBus::SpeaksFrames() const { return link_->SpeaksFrames(); }

void BoardBus::ArmNotice() const { link_->ArmNotice(); }

void BoardBus::BeginUserAction() const { link_->BeginUserAction(); }

bool BoardBus::PortRefusedInAction() const { return link_->PortRefusedInAction(); }

}  // namespace vex
