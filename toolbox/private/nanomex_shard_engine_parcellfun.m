function varargout = nanomex_shard_engine_parcellfun(op, varargin)
%NANOMEX_SHARD_ENGINE_PARCELLFUN  A sharded data set on the workers of octave-parallel.
%   The operations of NANOMEX_SHARD_ENGINE_SERIAL, on the worker processes
%   of the Debian package octave-parallel (pkg load parallel), each block
%   held by one worker. The engine's own parcellfun sets every worker up
%   afresh on each call (about 30 ms a worker: Octave rescans the load
%   path) and waits on the workers with neither a time limit nor Ctrl-C;
%   here the workers are set up once, with NANOMEX_SHARD_WORKER as their
%   job, through the engine's internal functions below, and a round waits
%   on marks that the workers leave in the data set's folder
%   (NANOMEX_SHARD_TRANSPORT), so that it can be interrupted and stopped:
%     - a worker that dies: every worker is stopped, workerLost;
%     - no worker of the round using processor time for SET.timeout
%       seconds (a worker stopped, or stuck): every worker is stopped,
%       timeout;
%     - Ctrl-C: every worker is stopped, interrupted.
%   A data set whose workers were stopped is made resident again by its
%   next call, from the copy of its blocks in its folder.
%
%   These internal functions are checked, with the package's version,
%   before the engine is taken: another version of octave-parallel may
%   have changed them, and then the engine is not available.
internal = {'__parcellfun_set_nproc_used__', '__parcellfun_initialize_job__', ...
            '__parcellfun_send_next_args__', '__parcellfun_get_next_result__', 'parcellfun_set_nproc'};
tested = {'4.0.1'};
switch op
  case 'available'
    eng = engine();
    if ~isequal(eng.path, path())
      [eng.ok, eng.why] = check(internal, tested);
      eng.path = path();
      engine(eng);
    end
    varargout = {eng.ok, eng.why, 'octave-parallel (pkg load parallel)'};
  case 'workers'
    wanted = varargin{1};
    if isempty(wanted)
      wanted = nproc('current');
    end
    varargout{1} = feval('__parcellfun_set_nproc_used__', wanted);
  case 'open'
    varargout{1} = open_set(varargin{1});
  case 'run'
    [varargout{1}, varargout{2}, varargout{3}] = run_call(varargin{:});
  case 'held'
    varargout{1} = held_by(varargin{1});
  case 'close'
    close_set(varargin{1});
  otherwise
    error('nanomex:internal', 'nanomex_shard_engine_parcellfun: unknown operation %s', op);
end
end

function eng = engine(update)
% The engine's state in this session: whether it was checked (for the load
% path it was checked on), how the workers are set up, their processes, the
% data sets resident, those whose last call may have left files, and the epoch, counted up each time the workers are
% stopped (a data set made resident in another epoch is made so again).
persistent state
if isempty(state)
  state = struct('path', NaN, 'ok', false, 'why', '', 'setup', 0, 'pwd', '', 'setup_path', '', ...
                 'epoch', 0, 'pids', [], 'live', {{}}, 'dirty', {{}}, 'count', 0);
end
if nargin > 0
  state = update;
end
eng = state;
end

function state = open_set(set)
who = 'nanomex_shard';
eng = engine();
eng.count = eng.count + 1;
engine(eng);
% The data set's name in the workers: this process and a count, as one
% whole number (the pid is below 2^22) after a k.
state = struct('token', sprintf('k%.0f', getpid() * 1e6 + eng.count), ...
               'folder', '', 'workers', set.workers, 'count', numel(set.blocks), 'epoch', -1, ...
               'calls', 0, 'longest', 0, 'timeout', set.timeout, 'free', 0, 'parts', [0, 0, 0], ...
               'round', [0, 0, 0]);
base = nanomex_shard_transport('base', set.folder);
state.folder = nanomex_shard_transport('make', base);
if isempty(state.folder)
  error('nanomex:nanomex_shard:folder', ...
        'nanomex_shard: could not make a folder of its own in %s for the workers'' files', base);
end
try
  blocks = set.blocks;
  w = whos('blocks');
  state = room(state, w.bytes, 'its blocks', who);
  for b = 1:numel(blocks)
    if ~nanomex_shard_transport('write', nanomex_shard_transport('file', state.folder, 'b', b), blocks{b})
      no_room(state, w.bytes, 'its blocks', who);
    end
  end
  eng = engine();
  eng.live{end + 1} = state.token;
  engine(eng);
  state = resident(state, who);
catch e
  forget(state);
  rethrow(e);
end
end

function [state, per, err] = run_call(state, call)
who = 'nanomex_sharded';
started = tic();
eng = engine();
if any(strcmp(eng.dirty, state.token))
  nanomex_shard_transport('empty', state.folder);   % what a failed call left
else
  eng.dirty{end + 1} = state.token;   % until this call has cleaned up after itself
  engine(eng);
end
if state.epoch ~= epoch()
  state = resident(state, who);
end
sent = struct('args', {call.args}, 'then', call.then);
w = whos('sent');
state = room(state, w.bytes + call.bytes, 'its arguments and results', who);
state.calls = state.calls + 1;
number = state.calls;
fields = struct('module', call.module, 'folder', state.folder, 'nout', call.nout, 'args', number, ...
                'header', 0, 'stride', 0, 'sent', []);
joined = '';
if ~isempty(call.shape) && call.bytes > nanomex_shard_transport('carried')
  % results of known sizes, more than the replies carry: one file, filled
  % by the workers at their blocks' places
  joined = nanomex_shard_transport('file', state.folder, 'o', number);
  fields.header = nanomex_shard_transport('begin joined', joined, call.shape);
  fields.stride = call.stride;
  if fields.header == 0
    no_room(state, w.bytes + call.bytes, 'its arguments and results', who);
  end
end
if w.bytes <= nanomex_shard_transport('carried') / 8
  fields.sent = sent;   % small: in every job, which costs less than a file
  % (larger ones cost the pipes more than a file that every worker reads)
elseif ~nanomex_shard_transport('write', nanomex_shard_transport('file', state.folder, 'a', number), sent)
  nanomex_shard_transport('empty', state.folder);
  no_room(state, w.bytes + call.bytes, 'its arguments and results', who);
end
written = toc(started);
for attempt = 1:2
  [state, jobs, replies] = round_of(state, 'run', fields, who);
  gathering = tic();
  if isempty(joined)
    read = @(b) results(state.folder, jobs{1}.number, b);
  else
    read = @(b) deal([], true);   % in the joined file
  end
  [per, err, status] = nanomex_shard_protocol('gather', replies, jobs, state.count, read);
  if ~isempty(joined) && strcmp(status, 'complete') && isempty(err)
    [value, ok] = nanomex_shard_transport('end joined', joined, fields.header + 8 * prod(call.shape));
    if ok
      per = struct('joined', {value});
    else
      status = 'incomplete';
    end
  end
  state.parts = [written + state.round(1), state.round(2), state.round(3) + toc(gathering)];
  if strcmp(status, 'missing') && attempt == 1
    state = resident(state, who);   % a worker started afresh: once more
  elseif strcmp(status, 'foreign') && attempt == 1
    eng = engine();
    eng.setup = 0;                  % set up for another function: once more
    engine(eng);
  else
    break;
  end
end
if isempty(fields.sent) || ~isempty(joined) || ~isempty(call.then) || call.bytes > nanomex_shard_transport('carried')
  nanomex_shard_transport('empty', state.folder);   % files were written
end
eng = engine();
eng.dirty(strcmp(eng.dirty, state.token)) = [];
engine(eng);
switch status
  case 'complete'
  case 'noRoom'
    no_room(state, w.bytes + call.bytes, 'its arguments and results', who);
  case 'unreadable'
    error(['nanomex:' who ':folder'], '%s: the workers could not read the files of the data set in %s', ...
          who, state.folder);
  otherwise
    if isempty(err)
      error(['nanomex:' who ':notResident'], ...
            ['%s: the workers did not return every block of the data set exactly once, even ' ...
             'after its blocks were made resident again'], who);
    end
end
end

function r = held_by(state)
r = struct('pid', {}, 'blocks', {}, 'bytes', {});
if state.epoch ~= epoch()
  return;
end
[state, jobs, replies] = round_of(state, 'held', struct('folder', state.folder), 'nanomex_shard');
for k = 1:numel(replies)
  if nanomex_shard_protocol('own', replies{k}, jobs{k}) && ~isempty(replies{k}.blocks)
    r(end + 1) = struct('pid', replies{k}.pid, 'blocks', replies{k}.blocks, 'bytes', replies{k}.bytes);
  end
end
end

function close_set(state)
% Drops the blocks from the workers; where that is not confirmed for
% every block, the workers are stopped, which drops everything.
try
  if state.epoch == epoch()
    [state, jobs, replies] = round_of(state, 'release', struct('folder', state.folder), 'nanomex_sharded');
    dropped = [];
    for k = 1:numel(replies)
      if nanomex_shard_protocol('own', replies{k}, jobs{k})
        dropped = [dropped, replies{k}.blocks];
      end
    end
    if ~isequal(sort(dropped), 1:state.count)
      stop();
    end
  end
catch
  stop();
end
forget(state);
end

function forget(state)
eng = engine();
eng.live(strcmp(eng.live, state.token)) = [];
engine(eng);
if isempty(eng.live)
  stop();
end
nanomex_shard_transport('remove', state.folder);
end

function state = resident(state, who)
% Every block to one worker, read from the data set's folder: worker k
% of P holds blocks k, k + P, k + 2P, ...
P = state.workers;
for attempt = 1:2
  [state, jobs, replies] = round_of(state, 'load', struct('folder', state.folder), who, ...
                                    @(k) k:P:state.count);
  own = cellfun(@(r, j) nanomex_shard_protocol('own', r, j), replies, jobs);
  if all(own)
    break;
  end
  eng = engine();
  eng.setup = 0;   % set up for another function (a parcellfun in between): once more
  engine(eng);
end
got = [];
for k = 1:numel(replies)
  r = replies{k};
  if ~own(k)
    stop();
    error(['nanomex:' who ':notResident'], ...
          '%s: the workers of octave-parallel did not answer as nanomex_shard workers', who);
  end
  if ~isempty(r.unreadable)
    stop();
    error(['nanomex:' who ':folder'], '%s: the workers could not read %s in %s', who, ...
          r.unreadable, state.folder);
  end
  got = [got, r.blocks];
end
if ~isequal(sort(got), 1:state.count)
  stop();
  error(['nanomex:' who ':notResident'], ...
        '%s: the workers hold %d blocks of %d, not each block once', who, numel(got), state.count);
end
state.epoch = epoch();
end

function [state, jobs, replies] = round_of(state, kind, fields, who, blocks_of)
% One job per worker, each on a worker of its own (all are free when a
% round starts, and there are as many jobs as workers), and the
% replies once every job's mark is there.
state.calls = state.calls + 1;
if nargin >= 5
  [jobs, packed] = nanomex_shard_protocol('jobs', state.token, state.calls, state.workers, kind, fields, blocks_of);
else
  [jobs, packed] = nanomex_shard_protocol('jobs', state.token, state.calls, state.workers, kind, fields);
end
[replies, state.round] = guarded(@() wait_for(state, packed, who), @() interrupted(state, who));
state.longest = max(state.longest, sum(state.round));
end

function [replies, parts] = wait_for(state, packed, who)
% The replies to the packed jobs, and the seconds spent sending, waiting
% and receiving.
started = tic();
P = numel(packed);
try
  n = feval('__parcellfun_set_nproc_used__', P);
  if n < P
    error('the engine has %d workers, not %d', n, P);
  end
  eng = engine();
  if eng.setup < P || ~strcmp(eng.pwd, pwd()) || ~strcmp(eng.setup_path, path())
    eng.setup = 0;
    engine(eng);
    feval('__parcellfun_initialize_job__', @nanomex_shard_worker, pwd(), path(), 1);
    eng.setup = P;
    eng.pwd = pwd();
    eng.setup_path = path();
    eng.pids = worker_pids();
    engine(eng);
  end
  for k = 1:P
    if ~feval('__parcellfun_send_next_args__', k, packed(k))
      error('no free worker for job %d of %d', k, P);
    end
  end
catch e
  stop();
  lost(who, e.message);
end
marks = nanomex_shard_transport('marks', state.calls, P);
pending = true(1, P);
parts = toc(started);
t0 = tic();
last_check = 0;
last_progress = 0;
eng = engine();
pids = eng.pids;
used = -1;   % read at the first check: a short round never reads it
was_idle = false;
wait = 1e-4;
while true
  pending = ~nanomex_shard_transport('marked', state.folder, marks);
  if ~any(pending)
    break;
  end
  elapsed = toc(t0);
  if elapsed - last_check >= 0.2
    last_check = elapsed;
    [now_used, gone, idle] = cpu_seconds(pids);
    if used < 0
      used = now_used;
    end
    if gone
      stop();
      lost(who, 'a worker''s process is gone');
    end
    % Workers that all sleep twice running, some marks missing, answered
    % with another function's result (a parcellfun of the user's set them
    % up for it): their replies are there to take.
    if idle && was_idle
      break;
    end
    was_idle = idle;
    if isempty(pids)
      limit = state.timeout + 10 * state.longest;   % no processor times to watch
    else
      limit = state.timeout;
      if now_used > used
        last_progress = elapsed;
        used = now_used;
      end
    end
    if elapsed - last_progress > limit
      stop();
      error(['nanomex:' who ':timeout'], ...
            ['%s: no worker of octave-parallel made progress for %.3g s (a worker stopped or ' ...
             'stuck; option ''timeout''): every worker was stopped and nothing was returned; ' ...
             'the next call starts them again'], who, limit);
    end
  end
  pause(wait);
  if elapsed > 0.1
    wait = min(1.5 * wait, 0.02);   % a long round: Ctrl-C is still seen within 20 ms
  end
end
parts(2) = toc(t0);
t0 = tic();
nanomex_shard_transport('unmark', state.folder, marks);
replies = cell(1, P);
try
  for k = 1:P
    [idx, res] = feval('__parcellfun_get_next_result__');
    if ~isempty(res)   % a worker set up for another function may give none
      replies{idx} = nanomex_shard_protocol('unpack', res{1});
    end
  end
catch e
  stop();
  lost(who, e.message);
end
parts(3) = toc(t0);
end

function interrupted(state, who)
stop();
nanomex_shard_transport('empty', state.folder);
error(['nanomex:' who ':interrupted'], ...
      ['%s: interrupted (Ctrl-C): every worker was stopped and nothing was returned; ' ...
       'the next call starts them again'], who);
end

function stop()
try
  feval('parcellfun_set_nproc', 0);
catch
end
eng = engine();
eng.setup = 0;
eng.pids = [];
eng.epoch = eng.epoch + 1;
engine(eng);
end

function e = epoch()
eng = engine();
e = eng.epoch;
end

function lost(who, why)
error(['nanomex:' who ':workerLost'], ...
      ['%s: a worker of octave-parallel failed (%s); every worker was stopped and nothing was ' ...
       'returned; the next call starts them again and makes the data resident again'], who, why);
end

function state = room(state, bytes, what, who)
% The folder's free bytes are asked of the system when a call needs more
% than half of what was free when last asked.
if bytes > state.free / 2
  state.free = nanomex_shard_transport('free', state.folder);
end
if bytes > state.free
  no_room(state, bytes, what, who);
end
end

function no_room(state, bytes, what, who)
error(['nanomex:' who ':noRoom'], ...
      '%s: the folder %s has no room for %s (%.0f bytes; %.0f free); choose another with option ''folder'' or NANOMEX_SHARD_FOLDER', ...
      who, state.folder, what, bytes, nanomex_shard_transport('free', state.folder));
end

function [value, ok] = results(folder, number, b)
[value, ok] = nanomex_shard_transport('read', nanomex_shard_transport('file', folder, 'r', number, b));
end

function [ok, why] = check(internal, tested)
% octave-parallel loads, is a version tested here, and each internal
% function is the package's own (not missing, not shadowed by another).
ok = false;
why = '';
try
  pkg('load', 'parallel');
  desc = pkg('list', 'parallel');
catch
  return;   % not installed: nothing to say
end
if isempty(desc)
  return;
end
desc = desc{1};
if ~any(strcmp(desc.version, tested))
  why = sprintf('octave-parallel %s is installed; this layer drives version %s', desc.version, ...
                strjoin(tested, ', '));
  return;
end
for k = 1:numel(internal)
  where = which(internal{k});
  if ~(strncmp(where, desc.archprefix, numel(desc.archprefix)) || strncmp(where, desc.dir, numel(desc.dir)))
    why = sprintf('octave-parallel''s %s is not the package''s own (%s)', internal{k}, where);
    return;
  end
end
ok = true;
end

function pids = worker_pids()
% This process's children that are Octave's own forks: octave-parallel's
% workers (where /proc tells; [] elsewhere).
pids = [];
me = getpid();
try
  comm = fileread(sprintf('/proc/%d/comm', me));
  tasks = readdir(sprintf('/proc/%d/task', me));
  for k = 1:numel(tasks)
    if tasks{k}(1) == '.'
      continue;
    end
    kids = sscanf(fileread(sprintf('/proc/%d/task/%s/children', me, tasks{k})), '%d')';
    for c = kids
      if strcmp(fileread(sprintf('/proc/%d/comm', c)), comm)
        pids(end + 1) = c;
      end
    end
  end
catch
  pids = [];
end
end

function [seconds, gone, idle] = cpu_seconds(pids)
% The processor time the processes PIDS have used, whether one is gone,
% and whether all of them sleep (as a worker waiting for its next job).
seconds = 0;
gone = false;
idle = ~isempty(pids);
for p = pids
  [fid, msg] = fopen(sprintf('/proc/%d/stat', p), 'r');
  if fid < 0
    gone = true;
    continue;
  end
  text = fread(fid, [1, Inf], 'char=>char');
  fclose(fid);
  fields = strsplit(strtrim(text(find(text == ')', 1, 'last') + 2:end)), ' ');
  if numel(fields) >= 13
    gone = gone || any(fields{1} == 'ZX');   % a zombie: exited, not yet reaped
    idle = idle && fields{1} == 'S';
    seconds = seconds + str2double(fields{12}) + str2double(fields{13});
  end
end
end

function [out, extra] = guarded(fun, on_interrupt)
% FUN's two results; an interrupt (Ctrl-C) while FUN runs calls ON_INTERRUPT,
% whose error then replaces it. Octave's interrupt passes by try/catch
% and runs only the cleanup of unwind_protect, which Octave alone has,
% written here in a string for the parsers of the other host.
finished = false;
out = [];
extra = [];
problem = [];
eval(['unwind_protect; [out, extra, problem, finished] = run_caught(fun); ', ...
      'unwind_protect_cleanup; if ~finished, on_interrupt(); end; end_unwind_protect']);
if ~isempty(problem)
  rethrow(problem);
end
end

function [out, extra, problem, finished] = run_caught(fun)
out = [];
extra = [];
problem = [];
try
  [out, extra] = fun();
catch e
  problem = e;
end
finished = true;
end
