// The values the page's address may give by the ids of the module's description, and threads
// (?horizontal-scale=120&rotation=30&cut-tiles=0&draft=1&pixel-aspect=16/15&threads=4), read
// with bounds: a name the page does not know and a value it cannot read are named in the
// page's message, and threads are held to the processors the browser reports.
'use strict';

// query: URLSearchParams; controls: { numbers, switches, ratios } (effectParams, effectSwitches
// and ratioSettings of effect.js; null before the module has described them, when only threads
// are read); processors: navigator.hardwareConcurrency (or 0 when unknown).
// Returns { fields: {id: text} for the number fields and the ratios (checked later, with
// the fields), switches: {id: boolean}, threads: asked (0: the page's choice), notes: [text] }.
function readAddress(query, controls, processors) {
  const { numbers = [], switches = [], ratios = [] } = controls || {};
  const fieldIds = numbers.map((p) => p.id).concat(ratios.map((r) => r.id));
  const addressSwitches = switches.map((s) => s.id);
  const known = new Set(fieldIds.concat(addressSwitches, ['threads']));
  const result = { fields: {}, switches: {}, threads: 0, notes: [] };
  const unknown = [];
  for (const [name, text] of query) {
    if (!known.has(name)) {
      unknown.push(name);
    } else if (fieldIds.includes(name)) {
      const param = numbers.find((p) => p.id === name);
      // A number field cannot hold text that is no number: named here, the field left as it was.
      if (param && (text.trim() === '' || !Number.isFinite(Number(text)))) {
        result.notes.push(`The address's ${name}=${text} is not a number; ${param.name} is left at ${param.defaultValue}.`);
      } else {
        result.fields[name] = text;
      }
    } else if (addressSwitches.includes(name)) {
      if (text === '0' || text === '1') result.switches[name] = text === '1';
      else result.notes.push(`The address's ${name}=${text} is not 0 or 1; it is left as it was.`);
    } else if (name === 'threads') {
      const asked = /^\s*\d{1,9}\s*$/.test(text) ? Number(text) : NaN;
      if (!(asked >= 1)) {
        result.notes.push(`The address's threads=${text} is not a whole number of at least 1; the page chooses.`);
      } else {
        result.threads = asked;
      }
    }
  }
  if (unknown.length) {
    result.notes.push(`The address names ${unknown.length === 1 ? 'a parameter' : 'parameters'} the page does not know: ` +
      `${unknown.join(', ')} (it knows ${[...known].join(', ')}).`);
  }
  return result;
}

// The threads to render on: the address's request held to the processors the browser reports
// (and to the pool the page allows), or all of them; with a note where a request was held.
function boundedThreads(asked, processors, limit) {
  const available = Math.max(1, Math.min(processors || 1, limit));
  if (!asked) return { threads: available, note: null };
  if (asked <= available) return { threads: asked, note: null };
  return {
    threads: available,
    note: `The address asks for ${asked} threads; the page renders on ${available}, ` +
      `the processors this browser reports${processors > limit ? ` held to ${limit}` : ''}.`,
  };
}

if (typeof module !== 'undefined') module.exports = { readAddress, boundedThreads };
