function how = demo_engine(S)
%DEMO_ENGINE  How a sharded data set of the demo runs, in words.
%   HOW = DEMO_ENGINE(S) is 'serially in this process' or 'on N workers
%   (ENGINE)' for the data set S of NANOMEX_SHARD.
if strcmp(S.engine, 'serial')
  how = 'serially in this process';
else
  how = sprintf('on %d workers (%s)', S.workers, S.engine);
end
end
