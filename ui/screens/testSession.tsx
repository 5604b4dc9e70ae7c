// Test support for the stock screens.
import type { RecordedCall } from '../shell/testing';

export { TestSession } from '../shell/testSession';

/** The arguments of every recorded call of one operation, in order. */
export function argumentsOf(calls: RecordedCall[], operation: string): Record<string, unknown>[] {
  return calls.filter((call) => call.args.operation === operation).map((call) => call.args.args as Record<string, unknown>);
}
