function [name, fun, workers] = nanomex_shard_engines(engine, wanted, nb)
%NANOMEX_SHARD_ENGINES  The engines a sharded data set can run on, and the choice of one.
%   NAMES = NANOMEX_SHARD_ENGINES() lists the engines' names, in the order
%   'auto' tries them.
%   [NAME, FUN, WORKERS] = NANOMEX_SHARD_ENGINES(ENGINE, WANTED, NB) is the
%   engine a data set of NB blocks runs on, its function and the workers
%   it uses, for option 'engine' ENGINE ('auto' or a name) and option
%   'workers' WANTED ([] for all the engine has). 'auto' takes the first
%   engine that is available and gives more than one worker; an engine
%   asked for by name that is not available is refused (noEngine). No
%   more workers are used than there are blocks, and one worker runs
%   serially. Where octave-parallel is installed but cannot be driven
%   (another version), 'auto' runs serially and says so once a session.
%
%   Every engine's function answers the same operations (see
%   nanomex_shard_engine_serial, the simplest):
%     [OK, WHY, NEEDS] = FUN('available')   whether it runs here; why
%                                     not ('' when it is simply not there);
%                                     what it needs
%     N = FUN('workers', WANTED)      the workers it can give
%     STATE = FUN('open', SET)        make the blocks resident
%     [STATE, PER, ERR] = FUN('run', STATE, CALL)   a call on every block
%                                     (PER the blocks' results, or them
%                                     joined: see nanomex_shard_combine)
%     HELD = FUN('held', STATE)       what each worker holds
%     FUN('close', STATE)             release the blocks
%   A new engine is one file and one line of the table below.
table = {'parcellfun', @nanomex_shard_engine_parcellfun
         'parfor',     @nanomex_shard_engine_parfor
         'serial',     @nanomex_shard_engine_serial};
persistent said
if nargin == 0
  name = table(:, 1)';
  return;
end
serial = size(table, 1);
pick = serial;
workers = 1;
if strcmp(engine, 'auto')
  for k = 1:serial - 1
    [ok, why] = table{k, 2}('available');
    if ok
      workers = min(table{k, 2}('workers', wanted), nb);
      if workers > 1
        pick = k;
        break;
      end
    elseif ~isempty(why) && isempty(said)
      said = true;
      warning('nanomex:nanomex_shard:engine', 'nanomex_shard: %s; running serially', why);
    end
  end
else
  pick = find(strcmp(table(:, 1), engine));
  [ok, why, needs] = table{pick, 2}('available');
  if ~ok
    if isempty(why)
      why = ['it needs ' needs];
    end
    error('nanomex:nanomex_shard:noEngine', 'nanomex_shard: engine ''%s'' cannot run: %s', engine, why);
  end
  workers = min(table{pick, 2}('workers', wanted), nb);
  if workers <= 1
    pick = serial;
  end
end
if pick == serial
  workers = 1;
end
name = table{pick, 1};
fun = table{pick, 2};
end
