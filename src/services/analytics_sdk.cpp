/*
 * Turns events, user properties, level progression and ad-revenue reports into a name plus a
 * parameter list and appends them to one shared AnalyticsLog. Events and user properties go
 * through the length checks first and the collection switch second, so a bad name throws even
 * while nothing is being recorded. Progression and ad-revenue records pass neither of these two
 * gates. The dependency check answers through the context's inbox and leaves the switch alone, so
 * a caller has to enable collection itself before events reach the log.
 */
#include "services/analytics_sdk.h"

#include <cmath>

#include "engine/log.h"

namespace services {
namespace {

// Limits count bytes, not characters, so a name in a multi-byte script reaches 100 sooner. `what`
// opens the exception's message, as in "an event name must be 1 to 100 bytes".
void checkName(std::string_view what, std::string_view name) {
  if (name.empty() || name.size() > AnalyticsSdk::kMaxNameBytes) {
    throw AnalyticsError(std::string(what) + " must be 1 to " +
                         std::to_string(AnalyticsSdk::kMaxNameBytes) + " bytes");
  }
}

// Unlike a name, a value may be empty. 1024 bytes pass and 1025 throw.
void checkValue(std::string_view value) {
  if (value.size() > AnalyticsSdk::kMaxValueBytes) {
    throw AnalyticsError("a value may be at most " + std::to_string(AnalyticsSdk::kMaxValueBytes) +
                         " bytes");
  }
}

}  // namespace

std::string_view toString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "UnavailableOther";
}

std::string_view toString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "start";
}

AnalyticsSdk::AnalyticsSdk(ServiceContext& context, AnalyticsLog& log, bool unavailable)
    : context_(context), log_(log), unavailable_(unavailable) {}

// The result is picked at the time of the call. The caller gets the pending object back at once
// and has to wait for its completion.
PendingPtr<DependencyStatus> AnalyticsSdk::checkAndFixDependenciesAsync() {
  auto pending = makePending<DependencyStatus>();
  completeLater(context_.inbox, pending,
                unavailable_ ? DependencyStatus::UnavailableMissing : DependencyStatus::Available);
  return pending;
}

// The explicit empty list selects the overload that checks the name and the collection switch, so
// both rules hold here too.
void AnalyticsSdk::logEvent(std::string_view name) { logEvent(name, AnalyticsParameters{}); }

void AnalyticsSdk::logEvent(std::string_view name, std::string_view parameterName,
                            std::string_view parameterValue) {
  checkName("an event name", name);
  checkName("a parameter name", parameterName);
  checkValue(parameterValue);
  if (!collecting_) return;
  AnalyticsParameters parameters;
  parameters.push_back({std::string(parameterName), std::string(parameterValue)});
  log_.append(RecordKind::Event, std::string(name), std::move(parameters));
}

// The whole list is checked before anything is appended, so a bad last parameter throws without
// leaving a partial record.
void AnalyticsSdk::logEvent(std::string_view name, AnalyticsParameters parameters) {
  checkName("an event name", name);
  for (const AnalyticsParameter& parameter : parameters) {
    checkName("a parameter name", parameter.name);
    // Only text has a length limit; get_if yields null for a double, which passes unchecked.
    if (const auto* text = std::get_if<std::string>(&parameter.value)) checkValue(*text);
  }
  if (!collecting_) return;
  log_.append(RecordKind::Event, std::string(name), std::move(parameters));
}

void AnalyticsSdk::setUserProperty(std::string_view name, std::string_view value) {
  checkName("a user property name", name);
  checkValue(value);
  if (!collecting_) return;
  AnalyticsParameters parameters;
  // A property has a single value, stored under the fixed key "value" while the record's name
  // carries the property's name.
  parameters.push_back({"value", std::string(value)});
  log_.append(RecordKind::UserProperty, std::string(name), std::move(parameters));
}

void ProgressionAnalytics::addProgressionEvent(ProgressionStatus status,
                                               std::string_view progression) {
  AnalyticsParameters parameters;
  parameters.push_back({"status", std::string(toString(status))});
  log_.append(RecordKind::Progression, std::string(progression), std::move(parameters));
}

void AttributionService::logAdRevenue(const AdRevenueRecord& record) {
  // isfinite is needed beside the sign test because NaN < 0 is false. A revenue of exactly 0 is
  // accepted.
  if (!std::isfinite(record.revenue) || record.revenue < 0) {
    engine::log::warning("attribution: an ad-revenue record without a usable revenue is dropped");
    return;
  }
  AnalyticsParameters parameters;
  parameters.push_back({"mediation_network", record.mediationNetwork});
  parameters.push_back({"revenue", record.revenue});
  parameters.push_back({"currency", record.currency});
  // Extra parameters follow the three fixed ones. One that reuses a name such as "currency"
  // becomes a second entry and replaces nothing.
  for (const auto& [name, value] : record.additionalParameters) {
    parameters.push_back({name, value});
  }
  log_.append(RecordKind::AdRevenue, record.monetizationNetwork, std::move(parameters));
}

// Both lists grow together, so equal indexes belong to the same subscription and the length of
// either is the number of subscriptions.
void MessagingService::subscribe(TokenReceived onToken, MessageReceived onMessage) {
  tokenHandlers_.push_back(std::move(onToken));
  messageHandlers_.push_back(std::move(onMessage));
}

}  // namespace services
