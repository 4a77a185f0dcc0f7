function varargout = nanomex_shard_protocol(op, varargin)
%NANOMEX_SHARD_PROTOCOL  The jobs a data set sends its workers, and the checks of their replies.
%   JOB = NANOMEX_SHARD_PROTOCOL('job', TOKEN, NUMBER, SLOT, OP, FIELDS) is
%   job SLOT of call NUMBER of the data set TOKEN: the struct FIELDS with
%   op, token, number and slot set (see NANOMEX_SHARD_WORKER).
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
%   data set of NB blocks, and collects the blocks' results, PER{b} =
%   READ(b) ([VALUE, OK] = READ(b) reads block b's results of this call).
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
switch op
  case 'job'
    [token, number, slot, kind, job] = deal(varargin{:});
    job.op = kind;
    job.token = token;
    job.number = number;
    job.slot = slot;
    varargout{1} = job;
  case 'reply'
    job = varargin{1};
    varargout{1} = struct('reply', 'nanomex_shard_worker', 'token', job.token, 'number', job.number, ...
                          'slot', job.slot, 'pid', 0, 'blocks', zeros(1, 0), 'error', [], ...
                          'missing', false, 'noRoom', false, 'unreadable', '', 'bytes', 0);
  case 'own'
    varargout{1} = own(varargin{:});
  case 'gather'
    [varargout{1}, varargout{2}, varargout{3}] = gather(varargin{:});
  otherwise
    error('nanomex:internal', 'nanomex_shard_protocol: unknown operation %s', op);
end
end

function ok = own(r, job)
ok = isstruct(r) && isscalar(r) && isfield(r, 'reply') && isequal(r.reply, 'nanomex_shard_worker') ...
     && isfield(r, 'token') && isequal(r.token, job.token) ...
     && isfield(r, 'number') && isequal(r.number, job.number) ...
     && isfield(r, 'slot') && isequal(r.slot, job.slot);
end

function [per, err, status] = gather(replies, jobs, nb, read)
per = cell(1, nb);
err = [];
status = 'complete';
seen = zeros(1, nb);
for k = 1:numel(jobs)
  if k > numel(replies) || ~own(replies{k}, jobs{k})
    status = 'foreign';
    return;
  end
end
for k = 1:numel(replies)
  if replies{k}.missing
    status = 'missing';
    return;
  end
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
  for i = 1:numel(b)
    seen(b(i)) = seen(b(i)) + 1;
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
