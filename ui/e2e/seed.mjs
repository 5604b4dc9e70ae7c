// Records that end-to-end tests put in place through the engine before the page opens.
import assert from 'node:assert/strict';

/** Saves one catalogue record; answers its id. */
export async function saveRecord(host, token, entity, record) {
  const reply = await host.request('catalog.save', { entity, record }, token);
  assert.ok(reply.ok, `${entity}: ${reply.err}`);
  return reply.ok.id;
}

/** Today's date in Casablanca, the business day of the engine. */
export const todayInCasablanca = () => new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Casablanca' }).format(new Date());

/** Posts a stock document dated today in Casablanca; answers the reply ({id, reference}). */
export async function postToday(host, token, { kind, warehouse, reason, lines, requestId, externalReference = '', destination = null, notes = '' }) {
  const reply = await host.request(
    'stock.post',
    {
      kind,
      date: todayInCasablanca(),
      reference: '',
      request_id: requestId,
      warehouse_id: warehouse,
      reason,
      notes,
      external_reference: externalReference,
      destination_id: destination,
      supplier_id: null,
      client_id: null,
      lines,
    },
    token,
  );
  assert.ok(reply.ok, `${kind}: ${reply.err}`);
  return reply.ok;
}
