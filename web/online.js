// SPDX-License-Identifier: GPL-2.0-or-later
// What the game's page needs for online play, for the program's browser seams
// (src/online/broker_browser.cpp, src/online/crypto_browser.cpp): the broker through nats.ws
// over the site's own WebSocket, and Ed25519 keys and signatures from WebCrypto. Bundled with
// nats.ws into the site's online.js at build time (cmake/web.cmake).
import { connect, consumerOpts, DiscardPolicy, nanos, StorageType } from 'nats.ws';

const stream = 'KUOPPALA_ROOMS';
const wrongLastSequence = 10071;
const noMessageFound = 10037;

// ---- the broker

let connection = null;
let jetstream = null;
let manager = null;
let isConnected = false;
const queue = [];
let wake = null;
// The room read: its past through an ordered consumer, then live through the stream's
// republished copies (kuoppala.live.ROOM.log / .hash, a plain subscription: no consumer on the
// broker). Each copy names its stream sequence and the previous one of its subject; a copy
// whose previous is not the last taken means something was missed (a reconnect, a fail-over),
// and the room is read from the stream again from there. Without the copies (a stream made
// before them) the consumer reads on live. The highest sequence taken of each subject (what
// a consumer made again delivers twice is dropped), and when a message last came.
let followed = '';
let live = false;
let liveSubscription = null;
let subscription = null;
let generation = 0;
let catchingUp = false;
let waiting = [];  // live copies that came while a consumer reads
let lastLogSeq = 0;
let lastHashSeq = 0;
let lastHeard = performance.now();
let lastCheck = lastHeard;

function republishesLive(config) {
  const republish = config && config.republish;
  return !!republish && republish.src === 'kuoppala.room.>' &&
    republish.dest === 'kuoppala.live.>' && !republish.headers_only;
}

function take(onLog, seq, data) {
  if (seq <= (onLog ? lastLogSeq : lastHashSeq)) return;  // had it already
  if (onLog) lastLogSeq = seq;
  else lastHashSeq = seq;
  lastHeard = performance.now();
  queue.push({ data, seq, onLog });
  arrived();
}

function offer(copy) {
  if (catchingUp) { waiting.push(copy); return; }
  const last = copy.onLog ? lastLogSeq : lastHashSeq;
  if (copy.seq <= last) return;
  if (copy.previous !== last) {
    // The consumer that read this gap delivered the stream's own message of this sequence:
    // a copy that still does not fit is not one.
    if (copy.covered) return;
    catchingUp = true;
    waiting.push(copy);
    readFrom(last + 1);
    return;
  }
  take(copy.onLog, copy.seq, copy.data);
}

function caughtUp(sub, name) {
  if (!live) return;  // the consumer reads on live
  catchingUp = false;
  try { sub.unsubscribe(); } catch (error) { /* gone with its connection */ }
  // Removed at once: a consumer left for the broker to drop later costs it a search at every
  // message of the stream until then.
  if (name) manager.consumers.delete(stream, name).catch(() => {});
  if (subscription === sub) subscription = null;
  const copies = waiting;
  waiting = [];
  for (const copy of copies) offer(copy);
}

function followLive() {
  const log = 'kuoppala.live.' + followed + '.log';
  liveSubscription = connection.subscribe('kuoppala.live.' + followed + '.>');
  (async () => {
    for await (const message of liveSubscription) {
      const seq = Number(message.headers?.get('Nats-Sequence'));
      const previous = Number(message.headers?.get('Nats-Last-Sequence'));
      if (!seq || Number.isNaN(previous)) continue;  // not the stream's copy
      offer({ seq, previous, onLog: message.subject === log, data: message.data });
    }
  })().catch(() => {});
}

// Reads the room from stream sequence `from` on through an ordered consumer, in place of the
// last one; the live copies wait meanwhile.
async function readFrom(from) {
  const mine = ++generation;
  catchingUp = true;
  for (const copy of waiting) copy.covered = copy.seq >= from;
  if (subscription) {
    try { subscription.unsubscribe(); } catch (error) { /* gone with its connection */ }
    subscription = null;
  }
  if (live && !liveSubscription) {
    followLive();
    try { await connection.flush(); } catch (error) { return failed(error); }
  }
  const options = consumerOpts();
  options.orderedConsumer();
  if (from > 1) options.startSequence(from);
  else options.deliverAll();
  let made = null;
  // The first consumer after a change of the stream's leader may time out once: try again.
  for (let attempt = 0; attempt < 3 && !made; ++attempt) {
    try {
      made = await jetstream.subscribe('kuoppala.room.' + followed + '.>', options);
    } catch (error) {
      failed(error);
    }
  }
  if (!made) return false;
  if (mine !== generation) { made.unsubscribe(); return true; }  // a newer read took over
  subscription = made;
  const log = 'kuoppala.room.' + followed + '.log';
  (async () => {
    for await (const message of made) {
      if (mine !== generation || !catchingUp) continue;
      take(message.subject === log, message.seq, message.data);
      if (message.info.pending === 0) caughtUp(made, message.info.consumer);
    }
  })().catch(() => {});
  if (live) {
    // Nothing to read at all: caught up at once (otherwise the last message says so).
    try {
      const info = await made.consumerInfo();
      if (info.num_pending === 0 && info.delivered.consumer_seq === 0 && mine === generation &&
          catchingUp) caughtUp(made, info.name);
    } catch (error) { /* the last message says it */ }
  }
  return true;
}

function failed(error) {
  broker.lastError = (error && (error.message || String(error))) || 'tuntematon virhe';
  return false;
}

function arrived() {
  if (wake) { const run = wake; wake = null; run(); }
}

const broker = {
  lastError: '',

  async connect(url) {
    try {
      connection = await connect({
        servers: url, timeout: 3000, maxReconnectAttempts: -1, reconnectTimeWait: 250,
        pingInterval: 5000,
      });
    } catch (error) {
      return failed(error);
    }
    isConnected = true;
    jetstream = connection.jetstream();
    try {
      manager = await connection.jetstreamManager();
    } catch (error) {
      return failed(error);
    }
    (async () => {
      for await (const status of connection.status()) {
        if (status.type === 'disconnect' || status.type === 'error') isConnected = false;
        if (status.type === 'reconnect') isConnected = true;
        arrived();
      }
    })();
    connection.closed().then(() => { isConnected = false; arrived(); });
    return true;
  },

  // The rooms' stream, made by the first client that finds it missing, with the program's
  // `limits`; kept on three nodes where the broker is a cluster, one copy on a single node.
  async ensureStream(limits) {
    // Every stored message again on the live subjects, where readers follow rooms live.
    const republish = { src: 'kuoppala.room.>', dest: 'kuoppala.live.>' };
    try {
      const info = await manager.streams.info(stream);
      // A stream made before the live subjects: add them where the broker lets this client
      // change the stream; otherwise its rooms are read through consumers.
      if (!republishesLive(info.config)) {
        try {
          await manager.streams.update(stream, { ...info.config, republish });
        } catch (error) { /* refused: consumers it is */ }
      }
      return true;
    } catch (error) { /* missing: made below */ }
    const config = {
      name: stream, subjects: ['kuoppala.room.>'], storage: StorageType.File,
      max_msg_size: limits.maxBytes, max_msgs_per_subject: limits.maxPerSubject,
      max_age: nanos(limits.maxAgeS * 1000), discard: DiscardPolicy.Old, republish,
    };
    for (const replicas of [3, 1]) {
      try {
        await manager.streams.add({ ...config, num_replicas: replicas });
        return true;
      } catch (error) { broker.lastError = error.message; }
    }
    try {
      await manager.streams.info(stream);  // another client made it meanwhile
      return true;
    } catch (error) {
      return failed(error);
    }
  },

  // Reads the room from its first record on, in the stream's order, into the queue.
  async follow(room) {
    followed = room;
    try {
      live = republishesLive((await manager.streams.info(stream)).config);
    } catch (error) {
      live = false;
    }
    return readFrom(1);
  },

  // While the program waits: when nothing has come for a while although the stream holds more
  // of the room's log (its consumer was lost, as with a cluster's node), reads on from the last
  // message taken with a new consumer. Only every two seconds.
  keepFollowingDue() {
    const now = performance.now();
    return now - lastHeard >= 2000 && now - lastCheck >= 2000;
  },
  async keepFollowing() {
    lastCheck = performance.now();
    const taken = lastLogSeq;
    const last = await broker.lastLogSeq(followed);
    if (last > taken) await readFrom(taken + 1);
  },

  // Reads the room again from stream sequence `seq` on: what came since is dropped and comes
  // again.
  async readAgainFrom(seq) {
    queue.length = 0;
    lastLogSeq = Math.min(lastLogSeq, seq - 1);
    lastHashSeq = Math.min(lastHashSeq, seq - 1);
    return readFrom(seq);
  },

  nextLength() { return queue.length ? queue[0].data.length : -1; },
  take() { return queue.shift(); },
  // Waits at most `ms` for a message (or a change of the connection): the next one's length.
  waitMessage(ms) {
    if (queue.length) return Promise.resolve(queue[0].data.length);
    return new Promise((resolve) => {
      const timer = setTimeout(() => { wake = null; resolve(broker.nextLength()); }, ms);
      wake = () => { clearTimeout(timer); resolve(broker.nextLength()); };
    });
  },

  // 0: written (seq: its sequence), 1: someone wrote since lastSeq, 2: failed (or no answer
  // within waitMs).
  async publishLog(room, data, lastSeq, waitMs) {
    try {
      const ack = await jetstream.publish('kuoppala.room.' + room + '.log', data,
        { timeout: waitMs, expect: { lastSubjectSequence: lastSeq } });
      return { status: 0, seq: ack.seq };
    } catch (error) {
      failed(error);
      return { status: error?.api_error?.err_code === wrongLastSequence ? 1 : 2 };
    }
  },

  async publish(subject, data) {
    try {
      await jetstream.publish(subject, data, { timeout: 500 });  // a refused write comes again
      return true;
    } catch (error) {
      return failed(error);
    }
  },

  connected() { return isConnected; },

  // The stream sequence of the room's last log record; 0 for none, -1 on failure.
  async lastLogSeq(room) {
    try {
      const message = await manager.streams.getMessage(stream,
        { last_by_subj: 'kuoppala.room.' + room + '.log' });
      return message.seq;
    } catch (error) {
      const code = error?.api_error?.err_code;
      if (code === noMessageFound || /no message found/i.test(error?.message || '')) return 0;
      if (/stream not found/i.test(error?.message || '')) return 0;
      failed(error);
      return -1;
    }
  },
};

// ---- Ed25519 and the keys, imported once each

// A seed as a PKCS#8 private key: the fixed prefix of an Ed25519 key, then the 32 bytes.
const pkcs8Prefix = [0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70,
                     0x04, 0x22, 0x04, 0x20];
const signingKeys = new Map();
const verifyingKeys = new Map();
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

function signingKey(seed) {
  const name = hex(seed);
  if (!signingKeys.has(name)) {
    const pkcs8 = new Uint8Array([...pkcs8Prefix, ...seed]);
    signingKeys.set(name, crypto.subtle.importKey('pkcs8', pkcs8, { name: 'Ed25519' }, true,
                                                  ['sign']));
  }
  return signingKeys.get(name);
}

function verifyingKey(publicKey) {
  const name = hex(publicKey);
  if (!verifyingKeys.has(name)) {
    if (verifyingKeys.size > 64) verifyingKeys.clear();
    verifyingKeys.set(name, crypto.subtle.importKey('raw', publicKey, { name: 'Ed25519' }, false,
                                                    ['verify']));
  }
  return verifyingKeys.get(name);
}

function fromBase64url(text) {
  const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(plain, (c) => c.charCodeAt(0));
}

const keys = {
  async publicKey(seed) {
    const jwk = await crypto.subtle.exportKey('jwk', await signingKey(seed));
    return fromBase64url(jwk.x);
  },
  async sign(seed, body) {
    return new Uint8Array(await crypto.subtle.sign({ name: 'Ed25519' }, await signingKey(seed),
                                                   body));
  },
  async verify(publicKey, body, signature) {
    return crypto.subtle.verify({ name: 'Ed25519' }, await verifyingKey(publicKey), signature,
                                body);
  },
};

globalThis.kuoppalaOnline = { broker, crypto: keys };
