#pragma once
// Stand-ins for the analytics platform's SDKs, all writing to the one
// AnalyticsLog (analytics_log.h):
//   AnalyticsSdk          events with parameters and user properties, after a
//                         dependency check and once collection is enabled
//   ProgressionAnalytics  level progression (start, complete, fail)
//   AttributionService    ad-revenue records
//   MessagingService      push-message subscriptions
// Main thread only.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/analytics_log.h"
#include "services/main_thread.h"
#include "services/service_context.h"

namespace services {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};

std::string_view toString(DependencyStatus status);

// Thrown for an event the SDK cannot take (see AnalyticsSdk::kMaxNameBytes).
class AnalyticsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AnalyticsSdk {
 public:
  // Names (of events, parameters and user properties) must be 1 to this many bytes.
  static constexpr std::size_t kMaxNameBytes = 100;
  // Parameter values and user property values: at most this many bytes.
  static constexpr std::size_t kMaxValueBytes = 1024;

  // `unavailable`: the dependency check fails (tests, --analytics-unavailable).
  AnalyticsSdk(ServiceContext& context, AnalyticsLog& log, bool unavailable);

  // Completes in a later frame.
  PendingPtr<DependencyStatus> checkAndFixDependenciesAsync();

  // Until enabled, events and user properties are dropped.
  void setAnalyticsCollectionEnabled(bool enabled) { collecting_ = enabled; }
  bool collectionEnabled() const { return collecting_; }

  // Throw AnalyticsError for an empty or too long name or value.
  void logEvent(std::string_view name);
  void logEvent(std::string_view name, std::string_view parameterName,
                std::string_view parameterValue);
  void logEvent(std::string_view name, AnalyticsParameters parameters);
  void setUserProperty(std::string_view name, std::string_view value);

 private:
  ServiceContext& context_;
  AnalyticsLog& log_;
  bool unavailable_;
  bool collecting_ = false;
};

enum class ProgressionStatus { Start, Complete, Fail };

std::string_view toString(ProgressionStatus status);

class ProgressionAnalytics {
 public:
  explicit ProgressionAnalytics(AnalyticsLog& log) : log_(log) {}
  // A line of kind "progression": name = `progression`, parameter "status".
  void addProgressionEvent(ProgressionStatus status, std::string_view progression);

 private:
  AnalyticsLog& log_;
};

// One paid ad impression.
struct AdRevenueRecord {
  std::string monetizationNetwork = "af_ad_revenue";
  std::string mediationNetwork;
  double revenue = 0;  // in `currency`
  std::string currency = "USD";
  std::vector<std::pair<std::string, std::string>> additionalParameters;
};

class AttributionService {
 public:
  explicit AttributionService(AnalyticsLog& log) : log_(log) {}
  // A line of kind "ad_revenue" named after the monetisation network. A
  // revenue that is negative or not finite is refused with a warning.
  void logAdRevenue(const AdRevenueRecord& record);

 private:
  AnalyticsLog& log_;
};

class MessagingService {
 public:
  using TokenReceived = std::function<void(const std::string& token)>;
  using MessageReceived = std::function<void(const std::string& message)>;

  void subscribe(TokenReceived onToken, MessageReceived onMessage);
  int subscriptions() const { return static_cast<int>(tokenHandlers_.size()); }

 private:
  std::vector<TokenReceived> tokenHandlers_;
  std::vector<MessageReceived> messageHandlers_;
};

}  // namespace services
