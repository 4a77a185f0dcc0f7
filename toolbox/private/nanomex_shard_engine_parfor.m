function varargout = nanomex_shard_engine_parfor(op, varargin)
%NANOMEX_SHARD_ENGINE_PARFOR  A sharded data set on MATLAB's parallel pool.
%   parfor on the current pool (gcp('nocreate'); no pool is started), the
%   blocks held in one parallel.pool.Constant per data set: a thread-based
%   pool shares the caller's memory, a process-based pool gets one copy on
%   every worker when the data set is made. The operations are those of
%   NANOMEX_SHARD_ENGINE_SERIAL. MATLAB's own Ctrl-C stops a parfor loop;
%   its pool restarts lost workers.
switch op
  case 'available'
    ok = exist('gcp', 'file') > 0 && ~isempty(gcp('nocreate'));
    varargout = {ok, '', 'an open parallel pool (parpool)'};
  case 'workers'
    pool = gcp('nocreate');
    wanted = varargin{1};
    if isempty(wanted)
      wanted = pool.NumWorkers;
    end
    varargout{1} = min(wanted, pool.NumWorkers);
  case 'open'
    set = varargin{1};
    varargout{1} = struct('constant', parallel.pool.Constant(set.blocks), 'workers', set.workers, ...
                          'count', numel(set.blocks), 'parts', [0, 0, 0]);
  case 'run'
    [state, call] = deal(varargin{:});
    started = tic();
    C = state.constant;
    nb = state.count;
    per = cell(1, nb);
    errs = cell(1, nb);
    module = call.module;
    args = call.args;
    nout = call.nout;
    then = call.then;
    parfor (b = 1:nb, state.workers)
      blocks = C.Value;
      [per{b}, errs{b}] = nanomex_shard_block(module, blocks{b}, args, nout, then);
    end
    err = [];
    for b = 1:nb
      if ~isempty(errs{b})
        err = errs{b};
        err.block = b;
        break;
      end
    end
    state.parts = [0, toc(started), 0];   % sending, computing, receiving
    varargout = {state, per, err};
  case 'held'
    held = varargin{1}.constant.Value;
    w = whos('held');
    varargout{1} = struct('pid', 0, 'blocks', 1:numel(held), 'bytes', w.bytes);
  case 'close'
  otherwise
    error('nanomex:internal', 'nanomex_shard_engine_parfor: unknown operation %s', op);
end
end
