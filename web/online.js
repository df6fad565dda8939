// SPDX-License-Identifier: GPL-2.0-or-later
// What the game's page needs for online play, for the program's browser seams
// (src/online/broker_browser.cpp, src/online/crypto_browser.cpp): the broker through nats.ws
// over the site's own WebSocket, and Ed25519 keys and signatures from WebCrypto. Bundled with
// nats.ws into the site's online.js at build time (cmake/web.cmake).
import { connect, consumerOpts, DiscardPolicy, nanos, StorageType } from 'nats.ws';

const stream = 'KUOPPALA_ROOMS';
const wrongLastSequence = 10071;
const noMessageFound = 10037;
const noPeers = 10005;
const insufficientResources = 10023;
const replicasNotSupported = 10074;

// ---- the broker

let connection = null;
let jetstream = null;
let manager = null;
let isConnected = false;
const queue = [];
let wake = null;
// The room read, its consumer, the highest stream sequence taken (a consumer made again may
// deliver some twice) and the highest of the log subject's, and when a message last came.
let followed = '';
let subscription = null;
let lastSeq = 0;
let lastLogSeq = 0;
let lastHeard = performance.now();
let lastCheck = lastHeard;

// An ordered consumer of the room from stream sequence `from` on, in place of the last one.
async function subscribe(from) {
  if (subscription) {
    try { subscription.unsubscribe(); } catch (error) { /* gone with its connection */ }
    subscription = null;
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
  subscription = made;
  const log = 'kuoppala.room.' + followed + '.log';
  (async () => {
    for await (const message of made) {
      if (message.seq <= lastSeq) continue;  // had it already
      lastSeq = message.seq;
      const onLog = message.subject === log;
      if (onLog) lastLogSeq = message.seq;
      lastHeard = performance.now();
      queue.push({ data: message.data, seq: message.seq, onLog });
      arrived();
    }
  })().catch(() => {});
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
  // `limits`; kept on three nodes where the broker is a cluster, one copy on a single node. A
  // cluster still gathering its nodes has no room for three copies yet: ask again for a while,
  // for a stream made with one copy would stay so and be lost with its node. Only a cluster
  // that stays smaller than three nodes gets one copy.
  async ensureStream(limits) {
    try {
      await manager.streams.info(stream);
      return true;
    } catch (error) { /* missing: made below */ }
    const config = {
      name: stream, subjects: ['kuoppala.room.>'], storage: StorageType.File,
      max_msg_size: limits.maxBytes, max_msgs_per_subject: limits.maxPerSubject,
      max_age: nanos(limits.maxAgeS * 1000), discard: DiscardPolicy.Old,
    };
    const gathering = performance.now() + 10000;
    let replicas = 3;
    for (let attempt = 0; attempt < 100; ++attempt) {
      try {
        await manager.streams.add({ ...config, num_replicas: replicas });
        return true;
      } catch (error) {
        broker.lastError = error.message;
        const code = error?.api_error?.err_code;
        if (code === replicasNotSupported) {
          replicas = 1;  // a single node
        } else if (code === noPeers || code === insufficientResources) {
          if (performance.now() > gathering) replicas = 1;
          await new Promise((resolve) => setTimeout(resolve, 200));
        } else {
          break;
        }
      }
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
    return subscribe(1);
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
    if (last > taken) await subscribe(lastSeq + 1);
  },

  // Reads the room again from stream sequence `seq` on: what came since is dropped and comes
  // again.
  async readAgainFrom(seq) {
    queue.length = 0;
    lastSeq = seq - 1;
    lastLogSeq = Math.min(lastLogSeq, seq - 1);
    return subscribe(seq);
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
  // The name of the broker's node the page is connected to, for whoever watches the page.
  server() { return connection?.info?.server_name || ''; },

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
