function varargout = nanomex_shard_engine_serial(op, varargin)
%NANOMEX_SHARD_ENGINE_SERIAL  A sharded data set's blocks in the caller, called in turn.
%   The engine every host has, and the model of an engine's operations
%   (NANOMEX_SHARD_ENGINES lists them):
%     [OK, WHY, NEEDS] = ('available'): always true.
%     N = ('workers', WANTED): 1.
%     STATE = ('open', SET): SET.blocks (a cell, one cell of per-sample
%       arrays per block, arrays of their own) kept in STATE.
%     [STATE, PER, ERR] = ('run', STATE, CALL): CALL.module on every block
%       in block order, with CALL.args, CALL.nout and CALL.then, through
%       NANOMEX_SHARD_BLOCK; PER{b} block b's results; ERR the first
%       module error (with its block), after which no block is computed.
%     HELD = ('held', STATE): one element, the caller's pid (0 in MATLAB),
%       the blocks and their bytes.
%     ('close', STATE): nothing to release.
switch op
  case 'available'
    varargout = {true, '', ''};
  case 'workers'
    varargout{1} = 1;
  case 'open'
    set = varargin{1};
    varargout{1} = struct('blocks', {set.blocks}, 'parts', [0, 0, 0]);
  case 'run'
    [state, call] = deal(varargin{:});
    started = tic();
    nb = numel(state.blocks);
    per = cell(1, nb);
    err = [];
    for b = 1:nb
      [per{b}, err] = nanomex_shard_block(call.module, state.blocks{b}, call.args, call.nout, call.then);
      if ~isempty(err)
        err.block = b;
        break;
      end
    end
    state.parts = [0, toc(started), 0];   % sending, computing, receiving
    varargout = {state, per, err};
  case 'held'
    held = varargin{1}.blocks;
    w = whos('held');
    pid = 0;
    if exist('OCTAVE_VERSION', 'builtin')
      pid = getpid();
    end
    varargout{1} = struct('pid', pid, 'blocks', 1:numel(held), 'bytes', w.bytes);
  case 'close'
  otherwise
    error('nanomex:internal', 'nanomex_shard_engine_serial: unknown operation %s', op);
end
end
