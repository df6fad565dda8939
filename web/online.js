// SPDX-License-Identifier: GPL-2.0-or-later
// What the game's page needs for online play, for the program's browser seams
// (src/online/broker_browser.cpp, src/online/crypto_browser.cpp): the broker through
// @nats-io/nats-core (the NATS client of nats.js, its WebSocket connection) over the site's own
// WebSocket, and Ed25519 keys and signatures from WebCrypto. Bundled with nats-core into the
// site's online.js at build time (cmake/web.cmake).
//
// JetStream is spoken here over core NATS, as the few requests the room protocol makes: its
// JSON API on $JS.API.* (a stream's info and creation, the last message of a subject, an
// ephemeral consumer made), publishes answered by the stream's acknowledgement, and an ordered
// push consumer (docs/ONLINE_PROTOCOL.md, "Broker"), as libnats and nats.js make one.
import { createInbox, headers, nanos, wsconnect } from '@nats-io/nats-core';

const stream = 'KUOPPALA_ROOMS';
const wrongLastSequence = 10071;
const noMessageFound = 10037;
const streamNotFound = 10059;
const noPeers = 10005;
const insufficientResources = 10023;
const replicasNotSupported = 10074;
// An API request's answer is awaited this long, as nats.js's JetStream does.
const apiTimeoutMs = 5000;
// The ordered consumer's idle heartbeat; two missed, it is made again.
const heartbeatMs = 5000;

// ---- JetStream over core NATS

let connection = null;

// An error of JetStream's API: its text, and the API's own error as `api_error`.
function apiError(error) {
  const failure = new Error(error.description || 'JetStream: ' + error.code);
  failure.api_error = error;
  return failure;
}

// The JSON answer of the JetStream API's request `subject` (after $JS.API.), or its error.
async function api(subject, body) {
  const answer = await connection.request('$JS.API.' + subject,
    body === undefined ? undefined : JSON.stringify(body), { timeout: apiTimeoutMs });
  const data = answer.json();
  if (data.error) throw apiError(data.error);
  return data;
}

// Publishes `data` on a subject of the stream: the stream's acknowledgement ({ seq }), or the
// API's error (a refused expectation), or the request's (no answer within `timeout`).
async function publishToStream(subject, data, timeout, expectLastSubjectSeq) {
  let options = { timeout };
  if (expectLastSubjectSeq !== undefined) {
    const header = headers();
    header.set('Nats-Expected-Last-Subject-Sequence', String(expectLastSubjectSeq));
    options = { timeout, headers: header };
  }
  const ack = (await connection.request(subject, data, options)).json();
  if (ack.error) throw apiError(ack.error);
  return ack;
}

// An ordered consumer of the stream's subjects `filter` from stream sequence `from` on: an
// ephemeral push consumer in memory, without acknowledgements, with flow control and idle
// heartbeats, whose messages are taken only in its delivery order. A gap in that order, a
// heartbeat that tells of messages not seen, two heartbeats missed or the connection made
// again make a new consumer from the message after the last one taken. `take` gets
// { subject, data, seq, pending, name }: pending, the messages of `filter` the stream holds
// after this one; name, the consumer's. `empty`, when given, gets the name of a consumer made
// with nothing to deliver.
function orderedConsumer(filter, from, take, empty) {
  let subscription = null;
  let delivered = 0;  // the consumer's delivery sequence of the last message taken
  let streamSeq = from - 1;  // the stream sequence of the last message taken
  let heard = performance.now();
  let stopped = false;
  let making = null;

  function handle(message) {
    heard = performance.now();
    const status = message.headers && message.data.length === 0 ? message.headers.code : 0;
    if (status === 100) {
      if (message.reply) {  // flow control: the consumer waits for this answer
        message.respond();
        return;
      }
      // An idle heartbeat: the consumer may wait for an answer, and says what it delivered.
      const stalled = message.headers.get('Nats-Consumer-Stalled');
      if (stalled) connection.publish(stalled);
      const last = message.headers.get('Nats-Last-Consumer');
      if (last && Number(last) !== delivered) remake();
      return;
    }
    if (status !== 0) return;  // another status: the heartbeats' watch makes a new consumer
    // $JS.ACK.<stream>.<consumer>.<delivered>.<stream seq>.<delivery seq>.<time>.<pending>,
    // with a domain and an account's hash after ACK in the newer form.
    const tokens = (message.reply || '').split('.');
    if (tokens.length === 9) tokens.splice(2, 0, '_', '');
    if (tokens.length < 11 || tokens[0] !== '$JS' || tokens[1] !== 'ACK') return;
    const seq = Number(tokens[7]);
    const deliverySeq = Number(tokens[8]);
    if (deliverySeq !== delivered + 1) {
      remake();
      return;
    }
    delivered = deliverySeq;
    streamSeq = seq;
    take({ subject: message.subject, data: message.data, seq, pending: Number(tokens[10]),
           name: tokens[5] });
  }

  // A new consumer on a new inbox from the message after the last one taken; what the old one
  // still sends is not heard.
  async function make() {
    if (subscription) subscription.unsubscribe();
    const inbox = createInbox();
    const current = connection.subscribe(inbox, {
      callback: (error, message) => { if (!error && subscription === current) handle(message); },
    });
    subscription = current;
    delivered = 0;
    heard = performance.now();
    const config = {
      deliver_subject: inbox, filter_subject: filter, ack_policy: 'none', max_deliver: 1,
      flow_control: true, idle_heartbeat: nanos(heartbeatMs), mem_storage: true, num_replicas: 1,
      replay_policy: 'instant',
    };
    if (streamSeq + 1 > 1) {
      config.deliver_policy = 'by_start_sequence';
      config.opt_start_seq = streamSeq + 1;
    } else {
      config.deliver_policy = 'all';
    }
    // A consumer its reader left behind (a page closed mid-read) goes by itself.
    config.inactive_threshold = nanos(5000);
    const info = await api('CONSUMER.CREATE.' + stream, { stream_name: stream, config });
    if (empty && info.num_pending === 0 && info.delivered.consumer_seq === 0 &&
        subscription === current) empty(info.name);
    return info.name;
  }

  // Made again (one making at a time); a failed making is tried again while the consumer is in
  // use and the connection is up, as nats.js does.
  function remake() {
    if (stopped || making) return;
    making = (async () => {
      while (!stopped) {
        try {
          await make();
          break;
        } catch (error) {
          if (connection.isClosed()) break;
          await new Promise((resolve) => setTimeout(resolve, 250));
        }
      }
      making = null;
    })();
  }

  const watch = setInterval(() => {
    if (isConnected && performance.now() - heard > 2 * heartbeatMs) remake();
  }, heartbeatMs);

  return {
    made: make(),
    reconnected: remake,
    stop() {
      stopped = true;
      clearInterval(watch);
      if (subscription) subscription.unsubscribe();
      subscription = null;
    },
  };
}

// ---- the broker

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
let consumer = null;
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

function takeMessage(onLog, seq, data) {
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
    waiting.push(copy);
    readFrom(last + 1);
    return;
  }
  takeMessage(copy.onLog, copy.seq, copy.data);
}

// The consumer has read all there was: it goes, and the live copies are taken from here on.
function caughtUp(mine, name) {
  if (!live || mine !== generation || !catchingUp) return;  // the consumer reads on live
  catchingUp = false;
  if (consumer) consumer.stop();
  consumer = null;
  // Removed at once: a consumer left for the broker to drop later costs it a search at every
  // message of the stream until then.
  if (name) api('CONSUMER.DELETE.' + stream + '.' + name).catch(() => {});
  const copies = waiting;
  waiting = [];
  for (const copy of copies) offer(copy);
}

function followLive() {
  const log = 'kuoppala.live.' + followed + '.log';
  liveSubscription = connection.subscribe('kuoppala.live.' + followed + '.>', {
    callback: (error, message) => {
      if (error) return;
      const seq = Number(message.headers?.get('Nats-Sequence'));
      const previous = Number(message.headers?.get('Nats-Last-Sequence'));
      if (!seq || Number.isNaN(previous)) return;  // not the stream's copy
      offer({ seq, previous, onLog: message.subject === log, data: message.data });
    },
  });
}

// The stream sequence of the last message stored on `subject`: 0 for none, -1 on failure.
async function lastStored(subject) {
  try {
    return (await api('STREAM.MSG.GET.' + stream, { last_by_subj: subject })).message.seq;
  } catch (error) {
    const code = error?.api_error?.err_code;
    if (code === noMessageFound || code === streamNotFound) return 0;
    failed(error);
    return -1;
  }
}

// Reads the room from stream sequence `from` on through an ordered consumer, in place of the
// last one; the live copies wait meanwhile.
async function readFrom(from) {
  const mine = ++generation;
  catchingUp = true;
  for (const copy of waiting) copy.covered = copy.seq >= from;
  if (consumer) {
    consumer.stop();
    consumer = null;
  }
  if (live && !liveSubscription) {
    followLive();
    try { await connection.flush(); } catch (error) { return failed(error); }
  }
  // What the consumer must reach: the room's last message now. Anything stored later comes
  // among the live copies. (Its messages' pending counts alone do not tell: nats-server 2.9
  // counts a filtered consumer's pending one too many at times, and it never reaches 0.)
  const log = 'kuoppala.room.' + followed + '.log';
  let target = 0;
  if (live) {
    const last = await Promise.all([log, 'kuoppala.room.' + followed + '.hash'].map(lastStored));
    target = last.includes(-1) ? Infinity : Math.max(...last);
    if (mine !== generation) return true;  // a newer read took over
  }
  const take = (message) => {
    if (mine !== generation || !catchingUp) return;
    takeMessage(message.subject === log, message.seq, message.data);
    if (message.pending === 0 || message.seq >= target) caughtUp(mine, message.name);
  };
  const empty = (name) => caughtUp(mine, name);
  const nothingToRead = target < from;
  // The first consumer after a change of the stream's leader may time out once: try again.
  for (let attempt = 0; attempt < 3; ++attempt) {
    const made = orderedConsumer('kuoppala.room.' + followed + '.>', from, take, empty);
    if (mine === generation) consumer = made;
    try {
      const name = await made.made;
      if (mine !== generation) made.stop();  // a newer read took over
      else if (nothingToRead) caughtUp(mine, name);
      return true;
    } catch (error) {
      made.stop();
      if (consumer === made) consumer = null;
      failed(error);
    }
  }
  return false;
}

// Keeps the error among the last few, with when (for whoever watches the page); the last one
// is the broker's lastError.
function failed(error) {
  const text = (error && (error.message || String(error))) || 'tuntematon virhe';
  broker.errors.push({ atMs: Math.round(performance.now()), text });
  if (broker.errors.length > 20) broker.errors.shift();
  return false;
}

function arrived() {
  if (wake) { const run = wake; wake = null; run(); }
}

const broker = {
  errors: [],
  get lastError() { return broker.errors.length ? broker.errors.at(-1).text : ''; },

  async connect(url) {
    try {
      connection = await wsconnect({
        servers: url, timeout: 3000, maxReconnectAttempts: -1, reconnectTimeWait: 250,
        pingInterval: 5000,
      });
    } catch (error) {
      return failed(error);
    }
    isConnected = true;
    (async () => {
      for await (const status of connection.status()) {
        if (status.type === 'disconnect') isConnected = false;
        if (status.type === 'reconnect') {
          isConnected = true;
          // The broker may have been started again, without the consumer it kept in memory.
          if (consumer) consumer.reconnected();
        }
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
    // Every stored message again on the live subjects, where readers follow rooms live.
    const republish = { src: 'kuoppala.room.>', dest: 'kuoppala.live.>' };
    try {
      const info = await api('STREAM.INFO.' + stream);
      // A stream made before the live subjects: add them where the broker lets this client
      // change the stream; otherwise its rooms are read through consumers.
      if (!republishesLive(info.config)) {
        try {
          await api('STREAM.UPDATE.' + stream, { ...info.config, republish });
        } catch (error) { /* refused: consumers it is */ }
      }
      return true;
    } catch (error) { /* missing: made below */ }
    const config = {
      name: stream, subjects: ['kuoppala.room.>'], storage: 'file',
      max_msg_size: limits.maxBytes, max_msgs_per_subject: limits.maxPerSubject,
      max_age: nanos(limits.maxAgeS * 1000), discard: 'old', republish,
    };
    const gathering = performance.now() + 10000;
    let replicas = 3;
    for (let attempt = 0; attempt < 100; ++attempt) {
      try {
        await api('STREAM.CREATE.' + stream, { ...config, num_replicas: replicas });
        return true;
      } catch (error) {
        failed(error);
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
      await api('STREAM.INFO.' + stream);  // another client made it meanwhile
      return true;
    } catch (error) {
      return failed(error);
    }
  },

  // Reads the room from its first record on, in the stream's order, into the queue.
  async follow(room) {
    followed = room;
    try {
      live = republishesLive((await api('STREAM.INFO.' + stream)).config);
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
  // within waitMs). A negative lastSeq writes wherever the log is now.
  async publishLog(room, data, lastSeq, waitMs) {
    try {
      const ack = await publishToStream('kuoppala.room.' + room + '.log', data, waitMs,
                                        lastSeq < 0 ? undefined : lastSeq);
      return { status: 0, seq: ack.seq };
    } catch (error) {
      failed(error);
      return { status: error?.api_error?.err_code === wrongLastSequence ? 1 : 2 };
    }
  },

  async publish(subject, data) {
    try {
      await publishToStream(subject, data, 500);  // a refused write comes again
      return true;
    } catch (error) {
      return failed(error);
    }
  },

  connected() { return isConnected; },
  // The name of the broker's node the page is connected to, for whoever watches the page.
  server() { return connection?.info?.server_name || ''; },
  // How the room is being read, for whoever watches the page.
  reading() {
    return { live, catchingUp, waiting: waiting.length, consumer: !!consumer,
             following: !!liveSubscription, lastLogSeq, lastHashSeq,
             silentMs: Math.round(performance.now() - lastHeard),
             sinceCheckMs: Math.round(performance.now() - lastCheck),
             errors: broker.errors };
  },

  // The stream sequence of the room's last log record; 0 for none, -1 on failure.
  async lastLogSeq(room) {
    return lastStored('kuoppala.room.' + room + '.log');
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
