function varargout = nanomex_shard_protocol(op, varargin)
%NANOMEX_SHARD_PROTOCOL  The jobs a data set sends its workers, and the checks of their replies.
%   [JOBS, PACKED] = NANOMEX_SHARD_PROTOCOL('jobs', TOKEN, NUMBER, P, OP,
%   FIELDS, BLOCKS) are the jobs 1 to P of call NUMBER of the data set
%   TOKEN, each the struct FIELDS with op, token, number and slot set (see
%   NANOMEX_SHARD_WORKER), and each packed (BLOCKS(k), when given, the
%   blocks of job k).
%   REPLY = NANOMEX_SHARD_PROTOCOL('reply', JOB) is the worker's reply to
%   JOB before it has done anything: it says it is one (reply =
%   'nanomex_shard_worker', a field no job has, so that a function of the
%   user's that returns its argument is not taken for the worker), and
%   names JOB's data set, call and slot.
%   OK = NANOMEX_SHARD_PROTOCOL('own', REPLY, JOB): whether REPLY is the
%   worker's reply to JOB (not to another call of the same data set, not
%   another function's result).
%   [PER, ERR, STATUS] = NANOMEX_SHARD_PROTOCOL('gather', REPLIES, JOBS, NB,
%   READ) checks the replies of a 'run' round, REPLIES{k} to JOBS{k}, on a
%   data set of NB blocks, and collects the blocks' results: PER{b} the
%   results the reply carried for block b (REPLY.carried{i} for the block
%   REPLY.blocks(i); {} when they are in the block's file), else READ(b)
%   ([VALUE, OK] = READ(b) reads block b's results of this call).
%   STATUS is
%     'complete'    every block was computed once, by a reply of this call,
%                   and its results were read: PER holds them all
%     'missing'     a worker holds nothing for the data set (it was started
%                   afresh): make the data set resident again and repeat
%     'foreign'     a reply is not this call's worker's
%     'noRoom'      a worker could not write a result whole
%     'unreadable'  a worker could not read a file of the data set
%     'incomplete'  a block came back twice, or not at all, or out of
%                   range, or its results file is missing or cut short
%   ERR is the first module error in block order (with its block), or []:
%   it stands whatever the STATUS but 'missing' and 'foreign'.
%   PACKED = NANOMEX_SHARD_PROTOCOL('pack', X) is a job or a reply as it
%   crosses the engine's pipes, and X = NANOMEX_SHARD_PROTOCOL('unpack',
%   PACKED) the struct again ([] for what no packing made: another
%   function's result). A struct costs the pipe about 0.12 ms a crossing,
%   a text about 0.02 ms: the numbers and texts of a job or a reply cross
%   as one text, and only a payload (small arguments, carried results, an
%   error) beside it.
switch op
  case 'pack'
    varargout{1} = pack(varargin{1});
  case 'unpack'
    varargout{1} = unpack(varargin{1});
  case 'jobs'
    [varargout{1}, varargout{2}] = jobs_of(varargin{:});
  case 'reply'
    job = varargin{1};
    varargout{1} = struct('reply', 'nanomex_shard_worker', 'token', job.token, 'number', job.number, ...
                          'slot', job.slot, 'pid', 0, 'blocks', zeros(1, 0), 'carried', {{}}, 'error', [], ...
                          'missing', false, 'noRoom', false, 'unreadable', '', 'bytes', 0);
  case 'own'
    varargout{1} = own(varargin{:});
  case 'gather'
    [varargout{1}, varargout{2}, varargout{3}] = gather(varargin{:});
  otherwise
    error('nanomex:internal', 'nanomex_shard_protocol: unknown operation %s', op);
end
end

function [jobs, packed] = jobs_of(token, number, P, kind, fields, blocks_of)
jobs = cell(1, P);
packed = cell(1, P);
for k = 1:P
  f = fields;
  f.op = kind;
  f.token = token;
  f.number = number;
  f.slot = k;
  if nargin >= 6
    f.blocks = blocks_of(k);
  end
  jobs{k} = f;
  if k == 1 || nargin >= 6
    packed{k} = pack(f);
  else
    packed{k} = packed{1};   % the same job but for its slot
    if iscell(packed{k})
      packed{k}{1}(4) = k;
    else
      packed{k}(4) = k;
    end
  end
end
end

function ok = own(r, job)
% A reply comes from UNPACK, which gives every field of a reply or none.
ok = isstruct(r) && isfield(r, 'reply') && strcmp(r.reply, 'nanomex_shard_worker') ...
     && strcmp(r.token, job.token) && r.number == job.number && r.slot == job.slot;
end

function [per, err, status] = gather(replies, jobs, nb, read)
per = cell(1, nb);
err = [];
status = 'complete';
seen = zeros(1, nb);
if numel(replies) < numel(jobs)
  status = 'foreign';
  return;
end
missing = false;
for k = 1:numel(jobs)
  if ~own(replies{k}, jobs{k})
    status = 'foreign';
    return;
  end
  missing = missing || replies{k}.missing;
end
if missing
  status = 'missing';
  return;
end
for k = 1:numel(replies)
  r = replies{k};
  if ~isempty(r.error) && (isempty(err) || r.error.block < err.block)
    err = r.error;
  end
  if r.noRoom
    status = 'noRoom';
  elseif ~isempty(r.unreadable)
    status = 'unreadable';
  end
  b = r.blocks;
  if ~(isnumeric(b) && all(b >= 1 & b <= nb & b == fix(b)))
    status = pick(status, 'incomplete');
    continue;
  end
  carried = r.carried;
  if ~(iscell(carried) && numel(carried) == numel(b))
    status = pick(status, 'incomplete');
    continue;
  end
  for i = 1:numel(b)
    seen(b(i)) = seen(b(i)) + 1;
    if ~isempty(carried{i})
      per{b(i)} = carried{i};
      continue;
    end
    [value, ok] = read(b(i));
    if ok
      per{b(i)} = value;
    else
      status = pick(status, 'incomplete');
    end
  end
end
if isempty(err) && any(seen ~= 1)
  status = pick(status, 'incomplete');
end
end

function status = pick(status, other)
% The first fault found stands.
if strcmp(status, 'complete')
  status = other;
end
end

function packed = pack(x)
% One row of doubles (which crosses a pipe at the cost of a number): the
% numbers, then the folder's characters; beside it, in a cell, what is not
% a number when there is any (small arguments, carried results, an error,
% the file a worker could not read).
if isfield(x, 'reply')
  row = [magic(), id_of(x.token), x.number, x.slot, x.pid, x.missing, x.noRoom, x.bytes, ...
         numel(x.blocks), x.blocks];
  payload = struct('carried', {x.carried}, 'error', x.error, 'unreadable', x.unreadable);
  extra = ~isempty(x.carried) || ~isempty(x.error) || ~isempty(x.unreadable);
else
  blocks = zeros(1, 0);
  if isfield(x, 'blocks')
    blocks = x.blocks;
  end
  run = [0, 0, 0, 0, 0];   % module, nout, args, header, stride
  if isfield(x, 'module')
    run = [find(strcmp(x.module, nanomex_shard_forms()), 1), x.nout, x.args, x.header, x.stride];
  end
  row = [find(strcmp(x.op, ops())), id_of(x.token), x.number, x.slot, run, ...
         numel(blocks), blocks, double(x.folder)];
  payload = struct('sent', []);
  if isfield(x, 'sent')
    payload.sent = x.sent;
  end
  extra = ~isempty(payload.sent);
end
if extra
  packed = {row, payload};
else
  packed = row;
end
end

function x = unpack(packed)
% The struct of a packed job or reply; [] for anything else.
x = [];
payload = struct();
if iscell(packed) && numel(packed) == 2 && isstruct(packed{2})
  payload = packed{2};
  packed = packed{1};
end
if ~(isa(packed, 'double') && isrow(packed) && numel(packed) >= 9)
  return;
end
token = sprintf('k%.0f', packed(2));
if packed(1) == magic()
  n = packed(9);
  if numel(packed) ~= 9 + n
    return;
  end
  x = struct('reply', 'nanomex_shard_worker', 'token', token, 'number', packed(3), 'slot', packed(4), ...
             'pid', packed(5), 'blocks', packed(10:9 + n), 'carried', {{}}, 'error', [], ...
             'missing', packed(6) ~= 0, 'noRoom', packed(7) ~= 0, 'unreadable', '', 'bytes', packed(8));
  for f = {'carried', 'error', 'unreadable'}
    if isfield(payload, f{1})
      x.(f{1}) = payload.(f{1});
    end
  end
elseif packed(1) >= 1 && packed(1) <= numel(ops()) && packed(1) == fix(packed(1))
  names = ops();
  n = packed(10);
  x = struct('op', names{packed(1)}, 'token', token, 'number', packed(3), 'slot', packed(4), ...
             'blocks', packed(11:10 + n), 'folder', char(packed(11 + n:end)), 'sent', []);
  if packed(5) >= 1
    modules = nanomex_shard_forms();
    x.module = modules{packed(5)};
    x.nout = packed(6);
    x.args = packed(7);
    x.header = packed(8);
    x.stride = packed(9);
  end
  if isfield(payload, 'sent')
    x.sent = payload.sent;
  end
end
end

function names = ops()
names = {'load', 'run', 'release', 'held'};
end

function m = magic()
% The first number of a reply: no job's (1 to 4), and no likely result of
% another function.
m = -7.25e9 - 0.5;
end

function id = id_of(token)
% A data set's name (k, then a whole number) as that number.
id = sscanf(token(2:end), '%f');
end
