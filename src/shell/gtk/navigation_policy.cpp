/*
 * Decides WebKit's policy questions by address: a navigation goes ahead only when its request has
 * a URI the caller's predicate accepts, a new-window request is always refused, and any other
 * decision, such as a response, is left to WebKit.
 */
#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

gboolean decide_by_address(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                           const std::function<bool(std::string_view)>& allow) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri != nullptr && allow(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;  // responses: WebKit's own decision
  }
}

}  // namespace depot::shell::gtk
