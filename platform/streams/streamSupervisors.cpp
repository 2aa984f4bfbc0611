/*
 * Puts one shared ring of samples behind several primitives. A kernel-mode half creates the buffer
 * when it is initialized; the user-mode half finds it through its peers at link, shapes it from
 * its settings and passes the lifecycle steps on to it. A dispatcher publishes a buffer under an
 * address in a static map, and a proxy forwards its calls to whatever the map holds at that
 * moment. tTransportSupervisor sets the order in which the hooks run.
 */
#include "platform/streams/streamSupervisors.h"

#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "platform/framework/statusCodes.h"
#include "platform/streams/streamSettings.h"
#include "platform/streams/tTransportSupervisor.h"

namespace nKTFEN100 {
namespace {

using nKTKLM100::tBrokerClass;
using nKTKLM100::tRegistration;
using tRelaySettings = tNetworkProxyPrimitiveSettings;

constexpr nKTZEK100::tOrigin kOrigin{"streams", "streamSupervisors"};

template <class Buffer>
std::shared_ptr<Buffer> findBufferOf(u32 primitiveID, iPeerLookup& peers, tStatus2& status) {
  auto* source = findPeerAs<iStreamBufferSource>(peers, primitiveID, status);
  const auto buffer = source != nullptr ? source->findBuffer(peers, status) : nullptr;
  // Each buffer class answers isOutput() with its own kIsOutput, so a match proves the type and
  // the static cast holds. A stream of the other direction ends in kErrorBadCast.
  if (buffer && buffer->isOutput() == Buffer::kIsOutput) return std::static_pointer_cast<Buffer>(buffer);
  kOrigin.raise(status, nKTKLM100::kErrorBadCast);
  return nullptr;
}

template <class Access>
Access* handOut(Access* access, tStatus2& status) {
  if (access == nullptr) kOrigin.raise(status, kErrorStreamNotConnected);
  return status.isFatal() ? nullptr : access;
}

template <class Settings, class Buffer>
class tKernelModeStream final
    : public tBrokerClass<tKernelModeStream<Settings, Buffer>, tTransportSupervisor<Settings>, iStreamBufferSource> {
 public:
  static constexpr const char* kClassName = Settings::kSupervisorClassName;

  std::shared_ptr<tStreamBuffer> findBuffer(iPeerLookup& /*peers*/, tStatus2& /*status*/) override { return _buffer; }

 private:
  // Made this early because a peer may ask for the buffer before this primitive is linked. It
  // lasts through unlink and relink.
  void onInitialize(tStatus2& status) override { _buffer = make<Buffer>(&status.code()); }

  std::shared_ptr<Buffer> _buffer;
};

bool regenerates(const tBufferInputStreamUserModeSettings& /*settings*/) { return false; }
bool regenerates(const tBufferOutputStreamUserModeSettings& settings) { return settings.regenerates.get() != 0; }

template <class Self, class Settings, class Buffer, class Interface>
class tUserModeStream : public tBrokerClass<Self, tTransportSupervisor<Settings, Interface>, iStreamBufferSource> {
 public:
  static constexpr const char* kClassName = Settings::kSupervisorClassName;

  std::shared_ptr<tStreamBuffer> findBuffer(iPeerLookup& peers, tStatus2& status) override {
    // Only a kernel-mode half will do, or streams that name each other would search for ever.
    const u32 id = this->_settings.kernelStreamID.get();
    // Called for its error alone. Self is incomplete when this base is instantiated, so
    // tKernelHalf can be named only inside a body.
    findPeerAs<typename Self::tKernelHalf>(peers, id, status);
    return findBufferOf<Buffer>(id, peers, status);
  }

 protected:
  std::shared_ptr<Buffer> _buffer;

 private:
  void onLink(iPeerLookup& peers, tStatus2& status) override {
    _buffer = std::static_pointer_cast<Buffer>(findBuffer(peers, status));
    // The failed lookup has made the status fatal, so the stage stays below kLinked. The hooks
    // below count on that and use _buffer without a test.
    if (!_buffer) return;
    // The kernel half keeps the same buffer over an unlink, still revoked by onUnlink(); a new
    // link has to lift that.
    _buffer->restore();
    // updateSettings() calls this hook only from kLinked on, and the stage rises after this step,
    // so the first settings must be applied here.
    onNewSettings();
  }

  // Settings that make no sense give a shape without scans, which the buffer refuses.
  void onNewSettings() override {
    const Settings& settings = this->_settings;
    const u64 total = settings.totalScans.get();
    // A bufferSize of 0 makes the ring hold the whole run: 0 with totalScans 1000 gives 1000
    // scans. With both at 0 there are no scans.
    const u64 scans = settings.bufferSize.get() != 0 ? settings.bufferSize.get() : total;
    // Tested in 64 bits before the cast, which would turn 4294967297 scans into 1.
    const bool isUsable = settings.bytesPerSample.get() == kBytesPerSample && scans <= std::numeric_limits<u32>::max();
    _buffer->setShape({.bufferScans = isUsable ? static_cast<u32>(scans) : 0,
                       .totalScans = total,
                       .channelCount = settings.channelCount.get(),
                       .regenerates = regenerates(settings)});
  }

  // Lifts the revocation left by onCleanup(). Cleanup stays at kBound, where bind() is ignored, so
  // recovery takes an unbind first.
  void onBind() override { _buffer->restore(); }
  void onCommit(tStatus2& status) override { _buffer->allocate(status); }
  void onStart(tStatus2& /*status*/) override { _buffer->start(); }
  void onStop() override { _buffer->stop(); }
  void onUncommit() override { _buffer->release(); }
  // Comes before the stop, so a waiting reader gets kErrorResourceGone and not the
  // kErrorStreamNotRunning that an idle buffer raises.
  void onCleanup() override { _buffer->revoke(nKTWUL100::kErrorResourceGone); }

  void onUnlink() override {
    _buffer->revoke(kErrorStreamNotConnected);
    // Needed for a stream that was written to but never committed, since the way down from kLinked
    // does not pass onUncommit().
    _buffer->release();
    _buffer.reset();
  }
};

class tUserModeInputStream final : public tUserModeStream<tUserModeInputStream, tBufferInputStreamUserModeSettings,
                                                          tInputBuffer, iBufferInputStreamPrimitiveSupervisor> {
 public:
  using tKernelHalf = tKernelModeStream<tBufferInputStreamKernelModeSettings, tInputBuffer>;

  iBufferInputStreamReader* getReader(tStatus2& status) override { return handOut(_buffer.get(), status); }
};

class tUserModeOutputStream final : public tUserModeStream<tUserModeOutputStream, tBufferOutputStreamUserModeSettings,
                                                           tOutputBuffer, iBufferOutputStreamPrimitiveSupervisor> {
 public:
  using tKernelHalf = tKernelModeStream<tBufferOutputStreamKernelModeSettings, tOutputBuffer>;

  iBufferOutputStreamWriter* getWriter(tStatus2& status) override { return handOut(_buffer.get(), status); }
};

// A host name and a connection text.
using tAddress = std::pair<std::string, std::string>;

tAddress addressIn(const tRelaySettings& settings) { return {settings.hostName.get(), settings.connectionText.get()}; }

// What there is of a network: the streams of one direction that dispatchers serve. Any thread may use it.
template <class Buffer>
class tSwitchboard {
 public:
  // Answers whether the address was free.
  static bool serve(const tAddress& address, std::shared_ptr<Buffer> buffer) {
    const std::lock_guard lock(_mutex);
    return _served.try_emplace(address, std::move(buffer)).second;
  }

  static void withdraw(const tAddress& address) {
    const std::lock_guard lock(_mutex);
    _served.erase(address);
  }

  static std::shared_ptr<Buffer> call(const tAddress& address, tStatus2& status) {
    const std::lock_guard lock(_mutex);
    const auto found = _served.find(address);
    // Returning a copy of the pointer frees the lock before the caller reads or writes, which may
    // take long, and keeps the buffer alive if it is withdrawn meanwhile.
    if (found != _served.end()) return found->second;
    kOrigin.raise(status, kErrorStreamNotConnected);
    return nullptr;
  }

 private:
  // There is one map and lock for each Buffer, so an input and an output dispatcher may share an
  // address.
  static inline std::mutex _mutex;
  static inline std::map<tAddress, std::shared_ptr<Buffer>> _served;
};

template <class Buffer>
class tDispatcher final : public tBrokerClass<tDispatcher<Buffer>, tTransportSupervisor<tRelaySettings>> {
 public:
  static constexpr const char* kClassName =
      Buffer::kIsOutput ? tRelaySettings::getBufferOutputStreamNetworkDispatcherPrimitiveSupervisorClassName()
                        : tRelaySettings::getBufferInputStreamNetworkDispatcherPrimitiveSupervisorClassName();

  // The static map would go on holding the buffer. A base destructor could no longer reach this
  // override, so the call is made here.
  ~tDispatcher() override { onUnlink(); }

 private:
  void onLink(iPeerLookup& peers, tStatus2& status) override {
    auto buffer = findBufferOf<Buffer>(this->_settings.servedStreamID.get(), peers, status);
    if (!buffer) return;
    const tAddress address = addressIn(this->_settings);
    if (!tSwitchboard<Buffer>::serve(address, buffer)) return kOrigin.raise(status, nKTWUL100::kErrorResourceReserved);
    // Set only once the address is won, or a refused dispatcher would withdraw the entry of
    // another. It is a copy because _settings may change while linked, and the withdrawal needs
    // the address that was served.
    _address = address;
  }

  void onUnlink() override {
    if (_address) tSwitchboard<Buffer>::withdraw(*std::exchange(_address, std::nullopt));
  }

  std::optional<tAddress> _address;
};

// It looks its dispatcher up at each call, so the two may belong to different runtimes and come and go in any order.
template <class Self, class Buffer, class Interface>
class tProxy : public tBrokerClass<Self, tTransportSupervisor<tRelaySettings, Interface>> {
 protected:
  std::shared_ptr<Buffer> call(tStatus2& status) { return tSwitchboard<Buffer>::call(_address, status); }

  bool _isLinked = false;

 private:
  void onLink(iPeerLookup& /*peers*/, tStatus2& /*status*/) override {
    // Fixed at link: later settings do not move a linked proxy.
    _address = addressIn(this->_settings);
    _isLinked = true;
  }
  void onUnlink() override { _isLinked = false; }

  tAddress _address;
};

class tInputProxy final : public tProxy<tInputProxy, tInputBuffer, iBufferInputStreamPrimitiveSupervisor>,
                          public iBufferInputStreamReader {
 public:
  static constexpr const char* kClassName =
      tRelaySettings::getBufferInputStreamNetworkProxyPrimitiveSupervisorClassName();

  // Hands out the proxy and not the buffer, since the buffer behind the address may change between
  // calls.
  iBufferInputStreamReader* getReader(tStatus2& status) override { return handOut(_isLinked ? this : nullptr, status); }

  u32 read(u32 flags, u32 count, u32 position, i32 offset, u32 timeout, iByteWriter& sink, u32* scansLeft,
           tStatus2& status) override {
    const auto stream = call(status);
    return stream ? stream->read(flags, count, position, offset, timeout, sink, scansLeft, status) : 0;
  }
};

class tOutputProxy final : public tProxy<tOutputProxy, tOutputBuffer, iBufferOutputStreamPrimitiveSupervisor>,
                           public iBufferOutputStreamWriter {
 public:
  static constexpr const char* kClassName =
      tRelaySettings::getBufferOutputStreamNetworkProxyPrimitiveSupervisorClassName();

  iBufferOutputStreamWriter* getWriter(tStatus2& status) override {
    return handOut(_isLinked ? this : nullptr, status);
  }

  u32 write(u32 flags, u32 count, u32 position, i32 offset, u32 timeout, iByteReader& source,
            tStatus2& status) override {
    const auto stream = call(status);
    return stream ? stream->write(flags, count, position, offset, timeout, source, status) : 0;
  }

  void waitUntilDone(u32 timeout, tStatus2& status) override {
    if (const auto stream = call(status)) stream->waitUntilDone(timeout, status);
  }
};

// The classes above cannot be named outside this file, so a new supervisor needs its entry here.
const std::tuple<tRegistration<tUserModeInputStream>, tRegistration<tUserModeInputStream::tKernelHalf>,
                 tRegistration<tUserModeOutputStream>, tRegistration<tUserModeOutputStream::tKernelHalf>,
                 tRegistration<tDispatcher<tInputBuffer>>, tRegistration<tInputProxy>,
                 tRegistration<tDispatcher<tOutputBuffer>>, tRegistration<tOutputProxy>>
    registrations;

}  // namespace
}  // namespace nKTFEN100
